#pragma once

#include <QHostAddress>
#include <QString>

namespace zq::serverapp
{

// Everything the server program needs to know before it starts serving.
struct AppSettings {
    QString dataFolder; // absolute path
    QHostAddress bindAddress{QHostAddress::AnyIPv4};
    quint16 port = 211;    // 0 = any free port
    bool demo = false;     // create the demo account set when missing
    bool headless = false; // --headless given
    QString settingsFile;  // the settings file that was read, empty if none

    // Limits of the data service (see docs/protocol.md for what each one does on the wire).
    int maxConnections = 512;             // connections at a time; more are refused
    int frameTimeoutMs = 30000;           // first to last byte of one request frame
    int maxFrameBytes = 64 * 1024 * 1024; // largest request frame
};

} // namespace zq::serverapp
