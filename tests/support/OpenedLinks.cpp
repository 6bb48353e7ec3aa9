// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/OpenedLinks.h"

#include "support/TestUtil.h"

#include <QDesktopServices>
#include <QFile>

OpenedLinks::OpenedLinks(const QStringList& schemes)
    : m_schemes(schemes)
    , m_path(qgetenv("PATH"))
{
    // Each link of these schemes goes to this object's open slot instead of the desktop.
    for (const QString& scheme : m_schemes)
        QDesktopServices::setUrlHandler(scheme, this, "open");
    QFile opener(m_opener.filePath(QStringLiteral("xdg-open")));
    if (opener.open(QIODevice::WriteOnly)) {
        // The script appends its first argument, as one line, to opened.txt beside itself.
        opener.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$(dirname \"$0\")/opened.txt\"\n");
        opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Placing the folder first in PATH makes this script the xdg-open that is found.
    qputenv("PATH", QFile::encodeName(m_opener.path()) + ':' + m_path);
}

OpenedLinks::~OpenedLinks()
{
    for (const QString& scheme : m_schemes)
        QDesktopServices::unsetUrlHandler(scheme);
    qputenv("PATH", m_path);
}

QStringList OpenedLinks::openedByTheDesktop(int expected) const
{
    QStringList lines;
    // Rereads the whole file on each poll for up to 3000 ms and returns what it has when time runs
    // out, possibly fewer lines than expected.
    waitUntil([&] {
        QFile file(m_opener.filePath(QStringLiteral("opened.txt")));
        lines = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts) : QStringList();
        return lines.size() >= expected;
    }, 3000);
    return lines;
}
