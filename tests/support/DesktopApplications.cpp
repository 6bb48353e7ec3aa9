// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/DesktopApplications.h"

#include "Platform/DesktopLinks.h"

#include <QDir>
#include <QFile>

namespace {

// If the file cannot be opened, nothing is written and no error is reported.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

} // namespace

// Records both each value and whether it was set at all, so the destructor can tell an unset
// variable from an empty one and restore it exactly.
DesktopApplications::DesktopApplications(const QStringList& schemes, Listing listing)
    : m_dataHome(qgetenv("XDG_DATA_HOME"))
    , m_dataDirs(qgetenv("XDG_DATA_DIRS"))
    , m_hadDataHome(qEnvironmentVariableIsSet("XDG_DATA_HOME"))
    , m_hadDataDirs(qEnvironmentVariableIsSet("XDG_DATA_DIRS"))
{
    const QDir folder(m_folder.path());
    folder.mkpath(QStringLiteral("home/applications"));
    folder.mkpath(QStringLiteral("system/applications"));
    // Every cache maps text/html to viewer.desktop and gets one line per scheme; e.g. "mailto"
    // gives handler-mailto.desktop and the line x-scheme-handler/mailto=handler-mailto.desktop;.
    QByteArray cache = "[MIME Cache]\ntext/html=viewer.desktop;\n";
    for (const QString& scheme : schemes) {
        const QByteArray name = "handler-" + scheme.toUtf8() + ".desktop";
        writeFile(folder.filePath(QStringLiteral("system/applications/") + QString::fromUtf8(name)),
                  "[Desktop Entry]\nType=Application\nName=Handler\nExec=true %u\nMimeType=text/plain;x-scheme-handler/" + scheme.toUtf8() + ";\n");
        cache += "x-scheme-handler/" + scheme.toUtf8() + "=" + name + ";\n";
    }
    // With DesktopFilesOnly, only the MimeType lines of the desktop files declare the handlers.
    if (listing == Listing::Cache)
        writeFile(folder.filePath(QStringLiteral("system/applications/mimeinfo.cache")), cache);
    qputenv("XDG_DATA_HOME", QFile::encodeName(folder.filePath(QStringLiteral("home"))));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(folder.filePath(QStringLiteral("system"))));
    // Called after the variables point at the new folders, so the next lookup reads them rather
    // than answers kept from before.
    DesktopLinks::forgetApplicationsForSchemes();
}

DesktopApplications::~DesktopApplications()
{
    if (m_hadDataHome)
        qputenv("XDG_DATA_HOME", m_dataHome);
    else
        qunsetenv("XDG_DATA_HOME");
    if (m_hadDataDirs)
        qputenv("XDG_DATA_DIRS", m_dataDirs);
    else
        qunsetenv("XDG_DATA_DIRS");
    // Forgotten again so that answers taken from the temporary folder do not outlive it.
    DesktopLinks::forgetApplicationsForSchemes();
}
