// SPDX-License-Identifier: GPL-3.0-or-later
#include "Application/Browser/CVBrowserView.h"

#include "Application/MainNode.h"

CVBrowserView::CVBrowserView(QWidget* parent)
    : BrowserView(parent, &makeCVTableView)
{
    // The root is set once the base has built the CVTableView columns, so column 0 shows the
    // MainNode from the start.
    setRoot(Node::make<MainNode>());
}

std::shared_ptr<MainNode> CVBrowserView::mainNode() const
{
    // Null when the root is not a MainNode, in which case addLookup does nothing.
    return std::dynamic_pointer_cast<MainNode>(rootNode());
}

void CVBrowserView::addLookup(const QString& name, bool select)
{
    if (const auto root = mainNode())
        root->addNewLookupNodeWithStringAndSelect(name, select);
}

bool CVBrowserView::canDeleteNode(const Node& node) const
{
    return MainNode::isSavedLookup(node);
}
