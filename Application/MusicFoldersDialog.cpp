// SPDX-License-Identifier: GPL-3.0-or-later
#include "Application/MusicFoldersDialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// Each given folder goes through addFolder, so the starting list gets the same path cleaning and
// duplicate skipping as the Add… button. The dialog stores nothing itself: the caller reads
// folders() once exec() has returned Accepted.
MusicFoldersDialog::MusicFoldersDialog(const QStringList& folders, QWidget* parent)
    : QDialog(parent)
    , m_list(new QListWidget)
    , m_add(new QPushButton(tr("&Add…")))
    , m_remove(new QPushButton(tr("&Remove")))
{
    setWindowTitle(tr("Music Folders"));
    auto* explanation = new QLabel(tr("Corvale marks the similar artists whose music is in these folders."));
    explanation->setWordWrap(true);
    m_list->setAccessibleName(tr("Music folders"));
    for (const QString& folder : folders)
        addFolder(folder);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_add, &QPushButton::clicked, this, [this] {
        // The chooser returns an empty string when the user cancels, and that case adds nothing.
        const QString folder = QFileDialog::getExistingDirectory(this, tr("Add a Music Folder"), QDir::homePath());
        if (!folder.isEmpty())
            addFolder(folder);
    });
    // Deleting the current item takes it out of the list. With no current row, the pointer is null
    // and deleting it does nothing.
    connect(m_remove, &QPushButton::clicked, this, [this] { delete m_list->currentItem(); });
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) { m_remove->setEnabled(row >= 0); });
    // Remove stays disabled until a row becomes current. The currentRowChanged handler then
    // switches it on, and back off when the row becomes -1.
    m_remove->setEnabled(false);

    auto* side = new QVBoxLayout;
    side->addWidget(m_add);
    side->addWidget(m_remove);
    side->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addWidget(m_list, 1);
    row->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(explanation);
    layout->addLayout(row, 1);
    layout->addWidget(buttons);
    resize(480, 300);
}

void MusicFoldersDialog::addFolder(const QString& folder)
{
    // cleanPath collapses repeated separators and drops a trailing one, so "/music//jazz/" and
    // "/music/jazz" are one entry. An empty path stays empty and is refused. The duplicate test
    // compares the cleaned text exactly.
    const QString clean = QDir::cleanPath(folder);
    if (clean.isEmpty() || !m_list->findItems(clean, Qt::MatchExactly).isEmpty())
        return;
    m_list->addItem(clean);
}

QStringList MusicFoldersDialog::folders() const
{
    QStringList result;
    // The folders come back in the list's row order, which is the order they were added.
    for (int i = 0; i < m_list->count(); ++i)
        result.append(m_list->item(i)->text());
    return result;
}
