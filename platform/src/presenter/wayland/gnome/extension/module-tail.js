
export default class HklExtension extends Extension {
    enable() {
        this._service = new HklShellService();
        this._service.enable();
    }

    disable() {
        this._service.disable();
        this._service = null;
    }
}
