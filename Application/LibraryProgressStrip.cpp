// SPDX-License-Identifier: GPL-3.0-or-later
#include "Application/LibraryProgressStrip.h"

#include "Library/LibraryIndex.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

// The label, bar and button start without a parent. Adding them to the layout built on `this`
// makes this strip their parent. The timers are parented directly.
LibraryProgressStrip::LibraryProgressStrip(QWidget* parent)
    : QWidget(parent)
    , m_label(new QLabel)
    , m_bar(new QProgressBar)
    , m_cancel(new QPushButton(tr("Stop")))
    , m_showTimer(new QTimer(this))
    , m_hideTimer(new QTimer(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->addWidget(m_label, 1);
    layout->addWidget(m_bar);
    layout->addWidget(m_cancel);
    m_bar->setTextVisible(false);
    m_bar->setMaximumWidth(220);
    m_bar->setAccessibleName(tr("Reading your music"));
    m_cancel->setAccessibleName(tr("Stop reading your music"));
    m_showTimer->setSingleShot(true);
    m_showTimer->setInterval(showAfterMs);
    // Fires `showAfterMs` after `scanStarted`. The strip shows only if the index still exists, is
    // still scanning and has reported a positive total, so a short scan or one with no files never
    // shows. It also brings back the bar and button that a folder problem hid.
    connect(m_showTimer, &QTimer::timeout, this, [this] {
        if (m_index && m_index->isScanning() && m_total > 0) {
            m_bar->setVisible(true);
            m_cancel->setVisible(true);
            setVisible(true);
        }
    });
    m_hideTimer->setSingleShot(true);
    m_hideTimer->setInterval(problemShownMs);
    connect(m_hideTimer, &QTimer::timeout, this, &QWidget::hide);
    // Stopping hides the strip at once rather than waiting for `scanFinished`.
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_index)
            m_index->cancelScan();
        hide();
    });
    hide();
}

void LibraryProgressStrip::setIndex(LibraryIndex* index)
{
    // Every connection from the previous index to this strip is dropped, so its scans no longer
    // drive the strip. `m_index` is a QPointer, so it turns null if the index is destroyed.
    if (m_index)
        disconnect(m_index, nullptr, this, nullptr);
    m_index = index;
    if (!index)
        return;
    connect(index, &LibraryIndex::scanStarted, this, &LibraryProgressStrip::scanStarted);
    connect(index, &LibraryIndex::scanProgress, this, &LibraryProgressStrip::scanProgress);
    connect(index, &LibraryIndex::scanFinished, this, &LibraryProgressStrip::scanFinished);
    connect(index, &LibraryIndex::folderProblem, this, &LibraryProgressStrip::folderProblem);
}

QString LibraryProgressStrip::progressText(int done, int total)
{
    const QLocale locale;
    return tr("Reading your music: %1 of %2 files").arg(locale.toString(done), locale.toString(total));
}

void LibraryProgressStrip::scanStarted()
{
    // The total is reset so the show timer waits for progress from this scan, not a figure left
    // over from the previous one.
    m_total = 0;
    m_showTimer->start();
}

void LibraryProgressStrip::scanProgress(int done, int total)
{
    m_total = total;
    // The maximum is at least 1 because a 0..0 range would turn QProgressBar into a busy
    // indicator. For example, a total of 0 gives the range 0..1 at value 0.
    m_bar->setRange(0, std::max(total, 1));
    m_bar->setValue(done);
    m_label->setText(progressText(done, total));
}

void LibraryProgressStrip::scanFinished()
{
    // A scan finishing before the delay cancels the pending show. A problem line still on its hide
    // timer stays up for its full time.
    m_showTimer->stop();
    if (!m_hideTimer->isActive())
        hide();
}

void LibraryProgressStrip::folderProblem(const QString& text)
{
    // A problem replaces any pending show and shows only its text. Each new problem restarts the
    // hide timer.
    m_showTimer->stop();
    m_label->setText(text);
    m_bar->setVisible(false);
    m_cancel->setVisible(false);
    setVisible(true);
    m_hideTimer->start();
}
