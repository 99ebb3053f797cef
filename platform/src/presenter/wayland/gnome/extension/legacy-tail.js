
/* exported init */
function init() {
    return new HklShellService();
}
