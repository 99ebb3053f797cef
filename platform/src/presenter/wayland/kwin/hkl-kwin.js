// Loaded into KWin by the program's KWin backend: it tells the program of
// KWin's windows, in KWin's order, and activates, minimizes or restores the
// one the program names. Both talk over the session bus; the program owns
// the name below. KWin 6 renamed clients to windows: both are taken.
"use strict";

const service = "org.pmlinux.KWinDesktop";
const path = "/org/pmlinux/KWinDesktop";
const iface = "org.pmlinux.KWinDesktop";

function allWindows() {
    return workspace.windowList ? workspace.windowList() : workspace.clientList();
}

function activeWindow() {
    return workspace.activeWindow !== undefined ? workspace.activeWindow : workspace.activeClient;
}

function listed(w) {
    return w.normalWindow || w.dialog;
}

function describe(w, active) {
    return {
        id: String(w.internalId),
        caption: String(w.caption),
        resourceClass: String(w.resourceClass),
        desktopFileName: String(w.desktopFileName || ""),
        pid: w.pid,
        active: w === active,
        minimized: Boolean(w.minimized),
    };
}

// Changes come in bursts: the list goes once the burst is over.
const sendTimer = new QTimer();
sendTimer.singleShot = true;
sendTimer.interval = 0;
sendTimer.timeout.connect(function () {
    const active = activeWindow();
    const list = allWindows().filter(listed).map(function (w) { return describe(w, active); });
    callDBus(service, path, iface, "Windows", JSON.stringify(list));
});
function changed() {
    sendTimer.start();
}

function watch(w) {
    w.captionChanged.connect(changed);
    if (w.minimizedChanged) {
        w.minimizedChanged.connect(changed);
    }
}

function find(id) {
    return allWindows().find(function (w) { return String(w.internalId) === id; });
}

function perform(command) {
    if (!command) {
        return;  // a newer request took this one's place
    }
    const c = JSON.parse(command);
    const w = find(c.id);
    if (w === undefined) {
        return;
    }
    if (c.what === "activate") {
        w.minimized = false;
        if (workspace.activeWindow !== undefined) {
            workspace.activeWindow = w;
        } else {
            workspace.activeClient = w;
        }
    } else if (c.what === "minimize") {
        w.minimized = true;
    } else if (c.what === "restore") {
        w.minimized = false;
    }
}

// The program answers "Next" when it has something for us to do; a call
// left unanswered ends after D-Bus's timeout, so a fresh one replaces it
// well before then.
function next() {
    callDBus(service, path, iface, "Next", function (command) {
        perform(command);
        if (command) {
            next();
        }
    });
}
const renewTimer = new QTimer();
renewTimer.interval = 15000;
renewTimer.timeout.connect(next);
renewTimer.start();

allWindows().forEach(watch);
const added = workspace.windowAdded || workspace.clientAdded;
const removed = workspace.windowRemoved || workspace.clientRemoved;
const activated = workspace.windowActivated || workspace.clientActivated;
added.connect(function (w) { watch(w); changed(); });
removed.connect(changed);
activated.connect(changed);
if (workspace.clientMinimized) {
    workspace.clientMinimized.connect(changed);
    workspace.clientUnminimized.connect(changed);
}
changed();
next();
