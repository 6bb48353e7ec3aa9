// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The application object: it draws with RKStyle, and every event is dispatched inside a guard, so an exception escaping
// one handler is logged (its text alone), the debugger hook is called, and the event loop goes
// on with the next event. While the first window is being built, a worker thread draws a line
// of text and a picture once, so the set-up the first frame needs is done on the other core.

#include <QApplication>

class RKApplication : public QApplication {
    Q_OBJECT
public:
    RKApplication(int& argc, char** argv);
    ~RKApplication() override;

    // Starts reading the font configuration in a worker thread, to overlap the application's
    // connection to the display; call it before constructing the application object.
    static void beginLoadingFontConfiguration();

    bool notify(QObject* receiver, QEvent* event) override;

    // Stops in the debugger when one is attached to the process; does nothing otherwise.
    static void Debugger();

    // Speaks the locale's language where a translation exists (the program's own and Qt's),
    // replacing any installed before; English otherwise.
    static void installTranslations(const QLocale& locale);
};
