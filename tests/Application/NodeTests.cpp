// SPDX-License-Identifier: GPL-3.0-or-later
#include "Application/Browser/BrowserView.h"
#include "Application/Browser/CVBrowserView.h"
#include "Application/Browser/MetaTableView.h"
#include "Application/CorrelationLookupNode.h"
#include "Application/MainNode.h"
#include "Application/Node.h"
#include "RKKit/RKTableString.h"
#include "RKKit/RKText.h"

#include "support/TestUtil.h"

#include "ApplicationTestSupport.h"

#include <gtest/gtest.h>

TEST(Node, FactoriesMakeTheKindTheyAreAskedForWithHeadersThatSeeTheLabels)
{
    // The typed factory must return a pointer to the subclass that was asked for. A lookup node
    // also builds its header row at once, with the label taken from the primary text and a parent
    // link back to the lookup node.
    auto lookup = Node::nodeWithPrimary<CorrelationLookupNode>("Pink Floyd");
    static_assert(std::is_same_v<decltype(lookup), std::shared_ptr<CorrelationLookupNode>>);
    EXPECT_EQ(primaries(*lookup), QStringList{"Similar to Pink Floyd"});
    EXPECT_EQ(lookup->nodes().front()->parentNode(), lookup);

    lookup->addNode(Node::nodeWithPrimary<Node>("extra"));
    // removeAllNodes drops the added child but puts the header row back, so a lookup node is never
    // seen without its first row.
    lookup->removeAllNodes();
    EXPECT_EQ(primaries(*lookup), QStringList{"Similar to Pink Floyd"}) << "the header row comes back at once";

    auto both = Node::nodeWithPrimarySecondary<Node>("one", "two");
    EXPECT_EQ(both->primaryString(), "one");
    EXPECT_EQ(both->secondaryString(), "two");
    // With only two strings given, the third label is absent, and its string accessor yields an
    // empty QString rather than failing.
    EXPECT_EQ(both->tertiary(), nullptr);
    EXPECT_EQ(both->tertiaryString(), QString());
}

TEST(Node, AFreshNodeHasTheDefaultHooks)
{
    auto node = Node::node();
    EXPECT_TRUE(node->canSelectNode());
    EXPECT_FALSE(node->mightHaveSubnodes());
    // The mouse hooks report the event as not handled, even for a null event.
    EXPECT_FALSE(node->nodeMouseDown(nullptr));
    EXPECT_FALSE(node->nodeMouseUp(nullptr));
    EXPECT_FALSE(node->isLoaded());
    EXPECT_TRUE(node->nodes().empty());
    EXPECT_EQ(node->browserView(), nullptr);
    // Addresses are compared, so a plain node must hand out references to the shared attribute
    // sets, not copies of them.
    EXPECT_EQ(&node->primaryAttributes(), &RKText::textAttributes12());
    EXPECT_EQ(&node->secondaryAttributes(), &RKText::textAttributes10());
}

TEST(Node, RemoveNodeRemovesEveryOccurrenceAndLeavesTheParentReference)
{
    auto parent = Node::node();
    auto child = Node::nodeWithPrimary<Node>("twice");
    auto other = Node::nodeWithPrimary<Node>("twice"); // equal text, another node
    parent->addNode(child);
    parent->addNode(other);
    // The child goes in twice, with an equal-text but distinct node between the two copies.
    // Removal matches by identity, not by text, and must drop both copies of the child.
    parent->addNode(child);
    parent->removeNode(child.get());
    ASSERT_EQ(parent->nodes().size(), 1u);
    EXPECT_EQ(parent->nodes().front(), other);
    // Taking a child out of the list does not clear its parent link.
    EXPECT_EQ(child->parentNode(), parent);

    auto childless = Node::node();
    childless->removeNode(child.get()); // nothing to remove from: no effect
    EXPECT_TRUE(childless->nodes().empty());
}

TEST(Node, ParentReferencesNeverDangle)
{
    // The child outlives its parent here, because the parent's only owner is the inner scope.
    auto child = Node::node();
    {
        auto parent = Node::node();
        parent->addNode(child);
    }
    // Once the parent is destroyed, the link behaves like a weak reference and reads null.
    // browserView, which is reached through the parent chain, is null too.
    EXPECT_EQ(child->parentNode(), nullptr);
    EXPECT_EQ(child->browserView(), nullptr);
}

TEST(Node, LabelsAreRebuiltWithTheAttributeSetOfTheKind)
{
    auto title = Node::nodeWithPrimary<TitleNode>("Caption");
    // A title row uses the size-11 attribute set, not the size-12 set that a plain node reports by
    // default.
    EXPECT_EQ(title->primary()->attributedString().attributes, RKText::textAttributes11());
    const RKTableString* first = title->primary();
    // setPrimary builds a new label object, so a pointer saved before the call no longer names the
    // current label.
    title->setPrimary("Another");
    EXPECT_NE(title->primary(), first);
    EXPECT_EQ(title->primaryString(), "Another");
    EXPECT_FALSE(title->canSelectNode());
    // Titles and separators refuse selection, while headers accept it like plain nodes.
    EXPECT_FALSE(Node::node<SeparatorNode>()->canSelectNode());
    EXPECT_TRUE(Node::node<HeaderNode>()->canSelectNode());
}

TEST(Node, StructuralRowsAreComplete)
{
    auto nothing = Node::node<NothingFoundNode>();
    // This row fills in its own texts, attribute sets and a 33-by-33 image without being given any
    // of them.
    EXPECT_EQ(nothing->primaryString(), "No Similar Artists Found");
    EXPECT_EQ(nothing->secondaryString(), "Perhaps try a different name.");
    EXPECT_EQ(nothing->primary()->attributedString().attributes, RKText::textAttributesGray12());
    EXPECT_EQ(nothing->secondary()->attributedString().attributes, RKText::textAttributesGray10());
    EXPECT_FALSE(nothing->image().isNull());
    EXPECT_EQ(nothing->image().size(), QSizeF(33, 33));
    EXPECT_FALSE(nothing->canSelectNode());

    auto placeholder = Node::node<TitleContainerNode>();
    ASSERT_EQ(placeholder->nodes().size(), 1u);
    EXPECT_NE(std::dynamic_pointer_cast<TitleNode>(placeholder->nodes().front()), nullptr);
    // The container starts with one TitleNode child that has no primary label at all: an empty
    // caption strip.
    EXPECT_EQ(placeholder->nodes().front()->primary(), nullptr) << "a caption strip without words";
}

TEST(Node, NodesBelowTheRootFindTheBrowser)
{
    CVBrowserView browser;
    auto root = browser.rootNode();
    ASSERT_NE(root, nullptr);
    auto a = Node::node();
    auto b = Node::node();
    auto c = Node::node();
    root->addNode(a);
    a->addNode(b);
    b->addNode(c);
    // Three levels below the browser's root, browserView still resolves to the browser by walking
    // up the parents. A detached node gets null.
    EXPECT_EQ(c->browserView(), &browser);
    EXPECT_EQ(Node::node()->browserView(), nullptr);
}

TEST(Node, AColumnWithAChildlessRootShowsOneCaptionStrip)
{
    MetaTableView table;
    table.setRootNode(Node::node());
    // A childless root still yields one row, the caption strip, rather than an empty column.
    EXPECT_EQ(table.numberOfRows(), 1);
    EXPECT_NE(std::dynamic_pointer_cast<TitleNode>(table.nodeAtRow(0)), nullptr);
    // Clearing the root keeps that single strip and leaves no row selected.
    table.setRootNode(nullptr);
    EXPECT_EQ(table.numberOfRows(), 1);
    EXPECT_EQ(table.selectedNode(), nullptr);
}
