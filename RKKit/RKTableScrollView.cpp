// SPDX-License-Identifier: GPL-3.0-or-later
#include "RKKit/RKTableScrollView.h"

#include "RKKit/RKTableView.h"

#include <QVBoxLayout>

RKTableScrollView::RKTableScrollView(QWidget* parent)
    : QWidget(parent)
{
    // No margins and no spacing, so the header sits right on the table and both fill the frame.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

void RKTableScrollView::setDocumentView(RKTableView* table)
{
    // The header, when there is one, goes in first so it stays above the table.
    if (QWidget* header = table->headerView())
        layout()->addWidget(header);
    layout()->addWidget(table);
}
