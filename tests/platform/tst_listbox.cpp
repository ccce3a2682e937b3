/*
 * Tests a ListBox that keeps its rows in one flat list with a depth for each row. Expanding a row
 * emits rowExpanded, and a listener must add the children; collapsing removes every descendant.
 * NumberedTree provides such a listener and wraps the list in QAbstractItemModelTester, so each
 * insertion and removal is checked against the item-model rules. texts() flattens rows into
 * indented strings, and lines() builds the expected strings from '|'-separated literals. The
 * remaining tests cover tags and out-of-range reads, single and multiple selection, key and paint
 * hooks, character codes, what readOut() gets from accessibility, the keyboard focus frame and
 * clicks on the disclosure widget.
 */
#include "ListBox.h"
#include "TestMain.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QKeyEvent>
#include <QPainter>
#include <QSignalSpy>

#include <map>
#include <set>

namespace {

// A list whose expansion adds "<parent text>.1" and "<parent text>.2", both expandable, so
// any depth can be opened.
struct NumberedTree {
    // Declared before the tester because members are built in declaration order, so the tester is
    // handed the model of an already constructed list.
    ListBox list;
    // QtTest reporting mode turns any model-contract breach during the test into a test failure
    // rather than a warning.
    QAbstractItemModelTester tester{&list.rows(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest};

    NumberedTree() {
        // addRow called inside this signal places rows under the expanding row, one level deeper,
        // as the expected texts show: expanding A at row 0 yields A.1 at row 1 and A.2 at row 2,
        // ahead of B.
        QObject::connect(&list, &ListBox::rowExpanded, &list, [this](int row) {
            const QString parent = list.cellText(row, 0);
            for (int child = 1; child <= 2; ++child) {
                const int added = list.addRow(parent + QLatin1Char('.') + QString::number(child));
                // Each child is made expandable so deeper levels can be opened, and so every
                // visible row draws a disclosure widget in the paint test.
                list.setExpandable(added, true);
            }
        });
        // Two roots at depth 0, expandable but collapsed, so nothing fires rowExpanded during
        // construction.
        for (const char* root : {"A", "B"}) {
            const int row = list.addRow(QString::fromLatin1(root));
            list.setExpandable(row, true);
        }
    }

    QStringList texts() const {
        QStringList result;
        for (int row = 0; row < list.rowCount(); ++row)
            result << QString(list.rowDepth(row), QLatin1Char(' ')) + list.cellText(row, 0);
        return result;
    }
};

QStringList lines(const char* text) {
    // Splitting "A| A.1" gives {"A", " A.1"}; the spaces kept in each piece stand for the row's
    // depth.
    return QString::fromLatin1(text).split(QLatin1Char('|'));
}

// What assistive tools read of each row: "role:name", with "+" for expanded and "-" for
// collapsed rows and "*" for the selected one.
QStringList readOut(ListBox& list) {
    QAccessibleInterface* described = QAccessible::queryAccessibleInterface(&list);
    QStringList rows;
    // Rows are read by child index, so the result is in the order the accessible tree reports,
    // which the tests expect to equal row order.
    for (int index = 0; index < described->childCount(); ++index) {
        QAccessibleInterface* row = described->child(index);
        const QAccessible::State state = row->state();
        QString line = row->role() == QAccessible::TreeItem   ? QStringLiteral("tree item:")
                       : row->role() == QAccessible::ListItem ? QStringLiteral("list item:")
                                                              : QStringLiteral("other:");
        line += row->text(QAccessible::Name);
        // The "+"/"-" marker is added only for expandable rows, so plain list items get neither.
        if (state.expandable)
            line += state.expanded ? QStringLiteral("+") : QStringLiteral("-");
        if (state.selected)
            line += QStringLiteral("*");
        // A row that does not know its place in the list is marked.
        if (row->parent() != described || described->indexOfChild(row) != index)
            line += QStringLiteral("!");
        rows << line;
    }
    return rows;
}

} // namespace

class ListBoxTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void expandingInsertsChildrenBelowTheRowAndCollapsingRemovesAllDescendants() {
        NumberedTree tree;
        tree.list.setExpanded(0, true);
        QCOMPARE(tree.texts(), lines("A| A.1| A.2|B"));
        tree.list.setExpanded(1, true);
        QCOMPARE(tree.texts(), lines("A| A.1|  A.1.1|  A.1.2| A.2|B"));
        // After A.1 (row 1) expands, its children sit at rows 2 and 3, so row 3 belongs to row 1,
        // A.2 at row 4 belongs to A at row 0, and B at row 5 is a root with -1.
        QCOMPARE(tree.list.parentRow(3), 1);
        QCOMPARE(tree.list.parentRow(4), 0);
        QCOMPARE(tree.list.parentRow(5), -1);

        tree.list.setExpanded(0, false);
        // Collapsing A drops A.1's own expanded children too, removing four rows in all.
        QCOMPARE(tree.texts(), lines("A|B"));
        QVERIFY(!tree.list.isExpanded(0));

        // Expansion rebuilds through the owner each time, in the same order.
        tree.list.setExpanded(0, true);
        QCOMPARE(tree.texts(), lines("A| A.1| A.2|B"));
        // A.1 comes back collapsed because its rows were rebuilt by the listener, not restored.
        QVERIFY(!tree.list.isExpanded(1));
    }

    void onlyAnExpandableCollapsedRowExpands() {
        ListBox list;
        QSignalSpy expanded(&list, &ListBox::rowExpanded);
        QSignalSpy collapsed(&list, &ListBox::rowCollapsed);
        list.addRow(QStringLiteral("leaf"));
        // Neither changing a non-expandable row nor touching row 7, which does not exist, emits a
        // signal.
        list.setExpanded(0, true);
        list.setExpanded(0, false);
        list.setExpanded(7, true);
        QCOMPARE(expanded.count(), 0);
        QCOMPARE(collapsed.count(), 0);
        QVERIFY(!list.isExpanded(0));

        list.setExpandable(0, true);
        list.setExpanded(0, true);
        // Expanding an already expanded row again is ignored, so the spy still counts one.
        list.setExpanded(0, true);
        QCOMPARE(expanded.count(), 1);
        QVERIFY(list.isExpanded(0));
        QCOMPARE(list.rowCount(), 1); // the owner added nothing
    }

    void rowsAndCellsCarryTextsAndTags() {
        ListBox list;
        QAbstractItemModelTester tester(&list.rows(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        list.setColumnCount(3);
        const int row = list.addRow(QStringList{QStringLiteral("a"), QStringLiteral("b")});
        list.setRowTag(row, 42);
        // Column 2 received no text from addRow, which gave only two, yet with three columns it
        // still takes a tag and a text.
        list.setCellTag(row, 2, QStringLiteral("tag"));
        list.setCellText(row, 2, QStringLiteral("c"));
        QCOMPARE(list.cellText(row, 1), QStringLiteral("b"));
        QCOMPARE(list.cellText(row, 2), QStringLiteral("c"));
        QCOMPARE(list.rowTag(row).toInt(), 42);
        QCOMPARE(list.cellTag(row, 2).toString(), QStringLiteral("tag"));
        QCOMPARE(list.cellTag(row, 0), QVariant());
        // Out of range asks answer empty instead of failing.
        QCOMPARE(list.cellText(5, 0), QString());
        QCOMPARE(list.rowTag(-1), QVariant());
        list.setColumnCount(1);
        // Shrinking to one column makes column 1 read empty.
        QCOMPARE(list.cellText(row, 1), QString());
        list.removeAllRows();
        QCOMPARE(list.rowCount(), 0);
    }

    void singleAndMultipleSelection() {
        NumberedTree tree;
        QSignalSpy changed(&tree.list, &ListBox::rowSelectionChanged);
        QCOMPARE(tree.list.selectedRow(), -1);
        tree.list.setSelectedRow(1);
        QCOMPARE(tree.list.selectedRow(), 1);
        QCOMPARE(changed.count(), 1);
        // In single mode selecting row 0 replaces row 1 rather than adding to it.
        tree.list.setSelected(0, true);
        QCOMPARE(tree.list.selectedRows(), QList<int>{0});
        tree.list.setSelectedRow(-1);
        QCOMPARE(tree.list.selectedRow(), -1);

        tree.list.setSelectionKind(ListBox::SelectionKind::Multiple);
        tree.list.setSelected(0, true);
        tree.list.setSelected(1, true);
        // selectedRows lists rows in ascending order.
        QCOMPARE(tree.list.selectedRows(), (QList<int>{0, 1}));
        tree.list.setSelected(0, false);
        QCOMPARE(tree.list.selectedRows(), QList<int>{1});

        // Emptying the list ends the selection, and says so; an empty selection stays quiet.
        changed.clear();
        tree.list.removeAllRows();
        QVERIFY(tree.list.selectedRows().isEmpty());
        QCOMPARE(changed.count(), 1);
        tree.list.addRow(QStringLiteral("C"));
        tree.list.removeAllRows();
        QCOMPARE(changed.count(), 1);
    }

    void selectionFollowsItsRowWhenRowsAreInsertedAbove() {
        NumberedTree tree;
        tree.list.setSelectedRow(1); // B
        tree.list.setExpanded(0, true);
        // B was row 1; expanding A inserts A.1 and A.2 above it, so the selection moves to row 3
        // with B.
        QCOMPARE(tree.list.selectedRow(), 3);
        QCOMPARE(tree.list.cellText(3, 0), QStringLiteral("B"));
    }

    void keyHookDecidesWhetherTheListHandlesTheKey() {
        NumberedTree tree;
        tree.list.resize(200, 200);
        tree.list.setSelectedRow(0);
        QList<int> seen;
        bool consume = true;
        tree.list.setKeyDown([&](QKeyEvent& key) {
            seen << ListBox::characterCode(key);
            // Returning true tells the list the key is handled, so it does not move the selection;
            // false lets the list act.
            return consume;
        });
        QTest::keyClick(&tree.list, Qt::Key_Down);
        QCOMPARE(tree.list.selectedRow(), 0);
        consume = false;
        QTest::keyClick(&tree.list, Qt::Key_Down);
        QCOMPARE(tree.list.selectedRow(), 1);
        // The hook ran for both presses, seeing the code characterCode gives the Down arrow in the
        // table below.
        QCOMPARE(seen, (QList<int>{31, 31}));
    }

    void characterCodes_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("code");
        // The arrow keys carry no text and still map to fixed codes.
        QTest::newRow("left") << int(Qt::Key_Left) << QString() << 28;
        QTest::newRow("right") << int(Qt::Key_Right) << QString() << 29;
        QTest::newRow("up") << int(Qt::Key_Up) << QString() << 30;
        QTest::newRow("down") << int(Qt::Key_Down) << QString() << 31;
        QTest::newRow("space") << int(Qt::Key_Space) << QStringLiteral(" ") << 32;
        QTest::newRow("return") << int(Qt::Key_Return) << QStringLiteral("\r") << 13;
        // Return and keypad Enter both carry "\r" and share code 13.
        QTest::newRow("keypad enter") << int(Qt::Key_Enter) << QStringLiteral("\r") << 13;
        QTest::newRow("letter") << int(Qt::Key_A) << QStringLiteral("a") << 97;
        // A key with no text and no fixed mapping yields 0.
        QTest::newRow("no text") << int(Qt::Key_F5) << QString() << 0;
    }

    void characterCodes() {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(int, code);
        // The event is built with explicit text because characterCode reads both the key and its
        // text.
        const QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCOMPARE(ListBox::characterCode(event), code);
    }

    void paintHooksDrawEveryCellAndTheAreaBelowTheRows() {
        NumberedTree tree;
        tree.list.setFrameShape(QFrame::NoFrame);
        tree.list.setDefaultRowHeight(28);
        // With no frame the viewport is exactly 140 pixels high: four rows fill 0–111, and 112–139
        // is an empty band that the background hook still paints as row 4.
        tree.list.resize(200, 28 * 5);
        tree.list.setExpanded(0, true); // rows A, A.1, A.2, B and one row of empty area
        std::set<int> backgroundRows;
        std::map<int, QRectF> disclosures;
        std::map<int, int> textX;
        tree.list.setPaintCellBackground([&](QPainter& g, QSize size, int row, int) {
            backgroundRows.insert(row);
            // Real rows 0–3 paint blue and the empty band green, so pixel y = 126 (28*4+14) shows
            // green.
            g.fillRect(QRect(QPoint(0, 0), size), row < 4 ? Qt::blue : Qt::green);
            return true;
        });
        tree.list.setPaintDisclosureWidget([&](QPainter& g, int row, const QRectF& widget) {
            disclosures[row] = widget;
            g.fillRect(widget, Qt::red);
            return true;
        });
        tree.list.setPaintCellText([&](QPainter&, QSize, int row, int, int x, int) {
            textX[row] = x;
            // Returns true only for the four real rows.
            return row < 4;
        });
        tree.list.show();
        const QImage image = tree.list.grab().toImage();

        QCOMPARE(backgroundRows, (std::set<int>{0, 1, 2, 3, 4}));
        QCOMPARE(image.pixelColor(150, 28 * 4 + 14), QColor(Qt::green));
        QCOMPARE(image.pixelColor(150, 28 + 14), QColor(Qt::blue));
        // Every row here is expandable; the widget moves in by one indent per level.
        QCOMPARE(disclosures.size(), size_t(4));
        QCOMPARE(disclosures[1].x() - disclosures[0].x(), double(ListBox::IndentPerLevel));
        // The widget rectangle is relative to its own cell, so row 1's top offset of 28 is added
        // to find it in the grabbed image.
        const QPoint widgetCentre = disclosures[1].center().toPoint() + QPoint(0, 28);
        QCOMPARE(image.pixelColor(widgetCentre), QColor(Qt::red));
        // The text start moves by the same indent as the widget between depth 0 and depth 1.
        QCOMPARE(textX[1] - textX[0], ListBox::IndentPerLevel);
    }

    void screenReadersReadTheTreeRowByRow() {
        NumberedTree tree;
        tree.list.resize(200, 200);
        tree.list.show();
        QAccessibleInterface* described = QAccessible::queryAccessibleInterface(&tree.list);
        QCOMPARE(described->role(), QAccessible::Tree);
        // With expandable rows the list reports the Tree role; the test without them expects List.
        QCOMPARE(readOut(tree.list), lines("tree item:A-|tree item:B-"));

        // Rows that come and go are read where they are now.
        tree.list.setExpanded(0, true);
        tree.list.setSelectedRow(2);
        QCOMPARE(readOut(tree.list), lines("tree item:A+|tree item:A.1-|tree item:A.2-*|"
                                           "tree item:B-"));
        // The readers' own actions: expanding a row, and choosing one.
        QAccessibleInterface* b = described->child(3);
        QVERIFY(b->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::toggleAction()));
        b->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        // The toggle action expands B, and the listener adds B.1 and B.2 at rows 4 and 5.
        QCOMPARE(tree.texts(), lines("A| A.1| A.2|B| B.1| B.2"));
        // The press action selects the row it is invoked on, here B.1 at row 4.
        described->child(4)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(tree.list.selectedRow(), 4);
        // childAt takes global coordinates; y = 22*4+3 = 91 is expected to lie 3 pixels into row 4
        // at the default row height.
        QCOMPARE(described->childAt(tree.list.viewport()->mapToGlobal(QPoint(5, 22 * 4 + 3)).x(),
                                    tree.list.viewport()->mapToGlobal(QPoint(5, 22 * 4 + 3)).y()),
                 described->child(4));
    }

    void rowsTheOwnerDrawsAreNamedByTheOwner() {
        ListBox list;
        list.setColumnCount(3);
        list.addRow(QStringList{QStringLiteral("Guide"), QString(), QStringLiteral("Local")});
        list.addRow(QString());
        QCOMPARE(QAccessible::queryAccessibleInterface(&list)->role(), QAccessible::List);
        // The name joins the row's non-empty cells with ", ", skipping the empty middle one; a row
        // with no text reads with an empty name.
        QCOMPARE(readOut(list), lines("list item:Guide, Local|list item:"));
        // The callback replaces every row's name; it gets 0-based rows, hence row + 1.
        list.setRowAccessibleText(
            [](int row) { return QStringLiteral("Result %1, in Classes").arg(row + 1); });
        QCOMPARE(readOut(list),
                 lines("list item:Result 1, in Classes|list item:Result 2, in Classes"));
    }

    void theKeyboardsRowIsFramedAndFocusedForReaders() {
        QWidget window;
        // Parented to a window so that activating the window lets the list take real keyboard
        // focus.
        auto* list = new ListBox(&window);
        list->setColumnCount(3);
        list->setFrameShape(QFrame::NoFrame);
        list->setGeometry(0, 0, 300, 200);
        // A white background keeps the frame colours apart from the owner's drawing.
        list->setPaintCellBackground([](QPainter& g, QSize size, int, int) {
            g.fillRect(QRect(QPoint(0, 0), size), Qt::white);
            return true;
        });
        for (const char* name : {"one", "two", "three"})
            list->addRow(
                QStringList{QString::fromLatin1(name), QStringLiteral("b"), QStringLiteral("c")});
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        list->setFocus();
        list->setSelectedRow(2);
        QAccessibleInterface* third = QAccessible::queryAccessibleInterface(list)->child(2);
        // With focus, selecting row 2 makes it the row that readers are told is focused.
        QVERIFY(third->state().focused);

        const int rowTop = list->rowViewportPosition(2);
        const int rowBottom = rowTop + list->rowHeight(2) - 1;
        QImage image = list->viewport()->grab().toImage();
        // The outer colour lies on all four edges of the row: its top and bottom pixel lines and
        // columns 0 and 299 of the 300-pixel width.
        for (const QPoint& outer : {QPoint(150, rowTop), QPoint(150, rowBottom),
                                    QPoint(0, rowTop + 10), QPoint(299, rowTop + 10)})
            QCOMPARE(image.pixelColor(outer), ListBox::FocusFrameOuter);
        // One pixel inside, on both the top and right edges, the inner colour appears.
        QCOMPARE(image.pixelColor(150, rowTop + 1), ListBox::FocusFrameInner);
        QCOMPARE(image.pixelColor(298, rowTop + 10), ListBox::FocusFrameInner);
        // The owner's drawing inside, and without the focus no frame at all.
        list->setPaintCellBackground([](QPainter& g, QSize size, int, int) {
            g.fillRect(QRect(QPoint(0, 0), size), Qt::blue);
            return true;
        });
        image = list->viewport()->grab().toImage();
        // Away from the edges the owner's blue shows, so the frame is drawn only along the border.
        QCOMPARE(image.pixelColor(150, rowTop + 10), QColor(Qt::blue));
        list->clearFocus();
        image = list->viewport()->grab().toImage();
        // Once focus leaves, the edge pixels show the owner's blue as well.
        QCOMPARE(image.pixelColor(150, rowTop), QColor(Qt::blue));
        QCOMPARE(image.pixelColor(150, rowTop + 1), QColor(Qt::blue));
    }

    void withoutSelectionFollowingTheKeysArrowsOnlyMoveAndReturnChooses() {
        QWidget window;
        auto* list = new ListBox(&window);
        list->resize(200, 200);
        for (const char* name : {"one", "two", "three"})
            list->addRow(QString::fromLatin1(name));
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        list->setFocus();
        list->setSelectionFollowsKeys(false);
        QSignalSpy chosen(list, &ListBox::rowSelectionChanged);

        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down);
        // Two Down presses move the current row from 0 to 2 without choosing it, so no selection
        // change is emitted.
        QCOMPARE(list->currentIndex().row(), 2);
        QCOMPARE(chosen.size(), 0);
        // Return chooses the current row.
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(list->selectedRow(), 2);
        QTest::keyClick(list, Qt::Key_Up);
        // After Up moves to row 1, Space also chooses; each choice emits once, giving two.
        QTest::keyClick(list, Qt::Key_Space);
        QCOMPARE(list->selectedRow(), 1);
        QCOMPARE(chosen.size(), 2);
        // A click chooses at once, as ever.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->rows().index(0, 0)).center());
        QCOMPARE(list->selectedRow(), 0);

        // By default the arrows choose as they move.
        list->setSelectionFollowsKeys(true);
        QTest::keyClick(list, Qt::Key_Down);
        // With following on again, Down from row 0 selects row 1 straight away.
        QCOMPARE(list->selectedRow(), 1);
    }

    void clickingTheDisclosureWidgetTogglesTheRow() {
        NumberedTree tree;
        tree.list.resize(200, 200);
        tree.list.show();
        QSignalSpy selection(&tree.list, &ListBox::rowSelectionChanged);
        // disclosureRect is relative to the row's cell, so the cell's top-left from visualRect
        // converts it to viewport coordinates.
        const QPoint widget = tree.list.disclosureRect(0).center().toPoint() +
                              tree.list.visualRect(tree.list.rows().index(0, 0)).topLeft();
        QTest::mouseClick(tree.list.viewport(), Qt::LeftButton, {}, widget);
        QVERIFY(tree.list.isExpanded(0));
        QCOMPARE(tree.list.rowCount(), 4);
        // Toggling through the widget leaves the selection alone.
        QCOMPARE(selection.count(), 0);
        QTest::mouseClick(tree.list.viewport(), Qt::LeftButton, {}, widget);
        QVERIFY(!tree.list.isExpanded(0));
        // A click on the text selects instead.
        QTest::mouseClick(tree.list.viewport(), Qt::LeftButton, {}, QPoint(150, widget.y()));
        // A click at x = 150 on the same row lands on the text, so it selects row 0 instead of
        // toggling.
        QCOMPARE(tree.list.selectedRow(), 0);
    }
};

LOREBOOK_TEST_MAIN(ListBoxTest)
#include "tst_listbox.moc"
