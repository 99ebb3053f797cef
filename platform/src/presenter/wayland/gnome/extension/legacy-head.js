// HKL's GNOME Shell extension, in the form GNOME Shell 43 and 44 load.
// Generated from service.js; the shell's modules through imports.
'use strict';

const {Gio, GLib, Meta, Shell} = imports.gi;
const Main = imports.ui.main;

