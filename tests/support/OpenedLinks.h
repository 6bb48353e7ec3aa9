// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

// Catches what the program opens "in the application registered for its scheme": while it
// lives, links of the given schemes come here instead of reaching the desktop, and so do the
// addresses handed to the desktop's opener as written (an xdg-open of its own, first in PATH,
// writes down what it is given).
class OpenedLinks : public QObject {
    Q_OBJECT
public:
    explicit OpenedLinks(const QStringList& schemes = {QStringLiteral("http")});
    ~OpenedLinks() override;

    QList<QUrl> opened;
    // What reached xdg-open, in order; waits up to a few seconds for the count expected.
    QStringList openedByTheDesktop(int expected = 1) const;

public Q_SLOTS:
    void open(const QUrl& url) { opened.append(url); }

private:
    QStringList m_schemes;
    QTemporaryDir m_opener;
    QByteArray m_path;
};
