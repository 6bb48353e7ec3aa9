// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

// The desktop's applications as the program sees them: while it lives, the XDG data folders
// are one temporary folder whose applications folder holds what the test puts there, and the
// program's kept answers about which schemes have an application are forgotten (again when it
// ends, with the folders as they were).
class DesktopApplications {
public:
    // How the folder declares its handlers: a mimeinfo.cache as update-desktop-database
    // writes it, or only desktop files (a folder nobody ran it on).
    enum class Listing { Cache, DesktopFilesOnly };

    // Applications taking the schemes given; none for an empty list.
    explicit DesktopApplications(const QStringList& schemes = {}, Listing listing = Listing::Cache);
    ~DesktopApplications();
    DesktopApplications(const DesktopApplications&) = delete;
    DesktopApplications& operator=(const DesktopApplications&) = delete;

private:
    QTemporaryDir m_folder;
    QByteArray m_dataHome;
    QByteArray m_dataDirs;
    bool m_hadDataHome;
    bool m_hadDataDirs;
};
