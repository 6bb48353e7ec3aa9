// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The application's controller: starts the version check, turns the typed artist and incoming
// corvale: links into selected lookups, and carries the menu commands.

#include <QObject>
#include <QString>

class BrowserView;
class PlayController;
class QLineEdit;
class QWidget;

class MainController : public QObject {
    Q_OBJECT
public:
    // Names and links longer than this, or holding control characters, are refused.
    static constexpr int maximumNameLength = 500;

    MainController(BrowserView* browser, QWidget* window, QObject* parent = nullptr);

    BrowserView* browserView() const { return m_browserView; }
    // Playing from the library: "Play <name>", "Play Similar from My Library" and the actions.
    PlayController* playController() const { return m_playController; }

    // Start-up: the version feed's address and an automatic check.
    void awakeFromNib();

    // The typed name becomes a selected lookup and the field is cleared; a name that is
    // refused stays in the field, which says why.
    void addArtist(QLineEdit* sender);
    void checkVersion();
    void restoreMainWindow();
    // Show the window, select row 1, 2 or 3 of the first column and focus it.
    void command1() { commandN(1); }
    void command2() { commandN(2); }
    void command3() { commandN(3); }
    void sendFeedbackEmail();
    void chatWithDeveloper();

    // An incoming link, guarded: an exception is logged and the link dropped.
    void handleURLEvent(const QString& link);
    // "corvale:" links lose the prefix and are cleansed; other text is used as it stands.
    void handleURLString(const QString& link);
    // Slashes trimmed at both ends, "+" read as a space, then percent escapes decoded as UTF-8
    // (an escape that is not two hexadecimal digits stays as written; a byte that spells no
    // UTF-8 is its Latin-1 character).
    static QString cleansedURL(const QString& text);
    static QString decodedLeniently(const QByteArray& bytes);
    // Why a name may not become a lookup (longer than maximumNameLength, control characters),
    // or nothing when it may.
    static QString refusalReason(const QString& name);

Q_SIGNALS:
    void nameRefused(const QString& reason);

public:

    static QString feedbackAddress() { return QStringLiteral("feedback@corvale.org"); }
    static QString chatScreenName() { return QStringLiteral("corvaledev"); }
    static QString feedbackURLString();

private:
    void commandN(int row);
    // Adds and selects a lookup for the cleaned name; returns why it was refused, or nothing.
    QString addLookup(const QString& name);

    BrowserView* m_browserView;
    QWidget* m_window;
    PlayController* m_playController;
};
