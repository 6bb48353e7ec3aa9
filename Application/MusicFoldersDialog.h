// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;

// "Music Folders…": the folders whose music Corvale reads, to add to and remove from. The
// caller stores what the user accepted.
class MusicFoldersDialog : public QDialog {
    Q_OBJECT
public:
    explicit MusicFoldersDialog(const QStringList& folders, QWidget* parent = nullptr);

    QStringList folders() const;
    // Adds a folder unless it is listed already (tests, and the Add… button).
    void addFolder(const QString& folder);

    QListWidget* list() const { return m_list; }
    QPushButton* removeButton() const { return m_remove; }

private:
    QListWidget* m_list;
    QPushButton* m_add;
    QPushButton* m_remove;
};
