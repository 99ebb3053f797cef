// The shell's side of HKL's GNOME backend: one D-Bus interface on the
// session bus that lists the shell's windows, activates one, and grabs
// accelerators for the caller, telling it (and only it) when one is
// pressed. A caller's grabs go when it leaves the bus.

const BUS_NAME = 'org.pmlinux.HklShell';
const OBJECT_PATH = '/org/pmlinux/HklShell';
const INTERFACE_NAME = 'org.pmlinux.HklShell';
const INTERFACE = `
<node>
  <interface name="org.pmlinux.HklShell">
    <method name="ListWindows">
      <arg type="a(tssubb)" direction="out" name="windows"/>
    </method>
    <method name="Activate">
      <arg type="t" direction="in" name="id"/>
      <arg type="u" direction="in" name="time"/>
      <arg type="b" direction="out" name="done"/>
    </method>
    <method name="Minimize">
      <arg type="t" direction="in" name="id"/>
      <arg type="b" direction="out" name="done"/>
    </method>
    <method name="Unminimize">
      <arg type="t" direction="in" name="id"/>
      <arg type="b" direction="out" name="done"/>
    </method>
    <method name="GrabAccelerators">
      <arg type="as" direction="in" name="accelerators"/>
      <arg type="ab" direction="out" name="granted"/>
    </method>
    <method name="UngrabAccelerators"/>
    <signal name="WindowsChanged"/>
    <signal name="AcceleratorActivated">
      <arg type="s" name="accelerator"/>
      <arg type="u" name="time"/>
    </signal>
  </interface>
</node>`;

function listedWindow(w) {
    const type = w.get_window_type();
    return type === Meta.WindowType.NORMAL || type === Meta.WindowType.DIALOG ||
        type === Meta.WindowType.MODAL_DIALOG;
}

class HklShellService {
    enable() {
        this._grabs = new Map();  // action -> {accelerator, owner}
        this._ownerWatch = null;
        this._owner = null;
        this._changedSource = 0;
        this._windowSignals = new Map();
        this._firstFrames = new Set();
        this._wanted = null;
        this._againSource = 0;
        this._exported = Gio.DBusExportedObject.wrapJSObject(INTERFACE, this);
        this._exported.export(Gio.DBus.session, OBJECT_PATH);
        this._nameId = Gio.bus_own_name_on_connection(Gio.DBus.session, BUS_NAME,
            Gio.BusNameOwnerFlags.NONE, null, null);
        this._displaySignals = [
            global.display.connect('window-created', (d, w) => {
                this._watch(w);
                this._changed();
            }),
            global.display.connect('notify::focus-window', () => this._changed()),
            global.display.connect('accelerator-activated', (d, action, device, time) =>
                this._activated(action, time)),
        ];
        for (const actor of global.get_window_actors())
            this._watch(actor.get_meta_window());
    }

    disable() {
        this._ungrabAll();
        for (const id of this._displaySignals)
            global.display.disconnect(id);
        for (const [w, ids] of this._windowSignals) {
            for (const id of ids)
                w.disconnect(id);
        }
        this._windowSignals.clear();
        if (this._changedSource !== 0)
            GLib.source_remove(this._changedSource);
        if (this._againSource !== 0)
            GLib.source_remove(this._againSource);
        Gio.bus_unown_name(this._nameId);
        this._exported.unexport();
        this._exported = null;
    }

    _watch(w) {
        if (this._windowSignals.has(w))
            return;
        this._windowSignals.set(w, [
            w.connect('notify::title', () => this._changed()),
            w.connect('notify::minimized', () => this._changed()),
            w.connect('unmanaged', () => {
                this._windowSignals.delete(w);
                this._changed();
            }),
        ]);
    }

    // Changes come in bursts: one signal once the burst is over.
    _changed() {
        if (this._changedSource !== 0)
            return;
        this._changedSource = GLib.idle_add(GLib.PRIORITY_DEFAULT, () => {
            this._changedSource = 0;
            this._exported.emit_signal('WindowsChanged', null);
            return GLib.SOURCE_REMOVE;
        });
    }

    _windows() {
        return global.get_window_actors().map(a => a.get_meta_window()).filter(listedWindow);
    }

    _find(id) {
        return this._windows().find(w => w.get_id() === id);
    }

    ListWindows() {
        const focus = global.display.focus_window;
        return this._windows().map(w => [w.get_id(), w.get_title() || '', w.get_wm_class() || '',
            w.get_pid(), w === focus, w.minimized]);
    }

    Activate(id, time) {
        const w = this._find(id);
        if (!w)
            return false;
        // Without a key's time, now: the time of the shell's last event may
        // be older than the focused window's, which would keep it focused.
        Main.activateWindow(w, time !== 0 ? time : global.display.get_current_time_roundtrip());
        // A window asked for before the shell has shown it gets the focus
        // the shell decides on when it shows it: it is asked for again once
        // its first frame is there, and once more shortly after, unless
        // another window has been asked for meanwhile.
        this._wanted = w;
        const again = () => {
            if (this._wanted === w && global.display.focus_window !== w)
                Main.activateWindow(w, global.display.get_current_time_roundtrip());
        };
        const actor = w.get_compositor_private();
        if (global.display.focus_window !== w && actor && !this._firstFrames.has(w)) {
            this._firstFrames.add(w);
            const id = actor.connect('first-frame', () => {
                actor.disconnect(id);
                this._firstFrames.delete(w);
                again();
            });
        }
        if (global.display.focus_window !== w) {
            if (this._againSource !== 0)
                GLib.source_remove(this._againSource);
            this._againSource = GLib.timeout_add(GLib.PRIORITY_DEFAULT, 150, () => {
                this._againSource = 0;
                again();
                return GLib.SOURCE_REMOVE;
            });
        }
        return true;
    }

    Minimize(id) {
        const w = this._find(id);
        if (w)
            w.minimize();
        return w !== undefined;
    }

    Unminimize(id) {
        const w = this._find(id);
        if (w)
            w.unminimize();
        return w !== undefined;
    }

    // The grabs are the caller's: another client's call replaces them, and
    // they go when the caller leaves the bus.
    GrabAcceleratorsAsync([accelerators], invocation) {
        this._ungrabAll();
        const owner = invocation.get_sender();
        const granted = accelerators.map(accelerator => {
            const action = global.display.grab_accelerator(accelerator, Meta.KeyBindingFlags.NONE);
            if (action === Meta.KeyBindingAction.NONE)
                return false;
            Main.wm.allowKeybinding(Meta.external_binding_name_for_action(action), Shell.ActionMode.ALL);
            this._grabs.set(action, accelerator);
            return true;
        });
        this._owner = owner;
        this._ownerWatch = Gio.bus_watch_name_on_connection(Gio.DBus.session, owner,
            Gio.BusNameWatcherFlags.NONE, null, () => this._ungrabAll());
        invocation.return_value(new GLib.Variant('(ab)', [granted]));
    }

    UngrabAcceleratorsAsync(params, invocation) {
        if (invocation.get_sender() === this._owner)
            this._ungrabAll();
        invocation.return_value(null);
    }

    _ungrabAll() {
        for (const action of this._grabs.keys()) {
            global.display.ungrab_accelerator(action);
            Main.wm.allowKeybinding(Meta.external_binding_name_for_action(action), Shell.ActionMode.NONE);
        }
        this._grabs.clear();
        if (this._ownerWatch !== null)
            Gio.bus_unwatch_name(this._ownerWatch);
        this._ownerWatch = null;
        this._owner = null;
    }

    _activated(action, time) {
        const accelerator = this._grabs.get(action);
        if (accelerator === undefined || this._owner === null)
            return;
        Gio.DBus.session.emit_signal(this._owner, OBJECT_PATH, INTERFACE_NAME, 'AcceleratorActivated',
            new GLib.Variant('(su)', [accelerator, time]));
    }
}
