// The Edit menu's commands on the kinds of text field the program's windows hold.
#include "EditCommands.h"
#include "TestMain.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextEdit>

#include <memory>

namespace {

using EditCommands::Command;

// The three editable widget kinds the Edit menu is tested on: QLineEdit, QTextEdit and
// QPlainTextEdit.
enum class Field { Line, Rich, Plain };

// A text field of the kind asked for, holding `text`, with the first `selected` characters
// selected and the cursor at the start when none are.
std::unique_ptr<QWidget> makeField(Field kind, bool readOnly, const QString& text, int selected) {
    if (kind == Field::Line) {
        auto field = std::make_unique<QLineEdit>(text);
        field->setReadOnly(readOnly);
        field->setCursorPosition(0);
        if (selected > 0)
            field->setSelection(0, selected);
        return field;
    }
    // One generic lambda serves both text areas, because each has textCursor and setTextCursor.
    // With selected at 0, anchor and position are both 0, so nothing is selected.
    const auto select = [selected](auto& area) {
        QTextCursor cursor = area.textCursor();
        cursor.setPosition(0);
        cursor.setPosition(selected, QTextCursor::KeepAnchor);
        area.setTextCursor(cursor);
    };
    if (kind == Field::Rich) {
        auto area = std::make_unique<QTextEdit>();
        // setPlainText keeps the text from being read as rich text, so textOf gets back exactly
        // what went in.
        area->setPlainText(text);
        area->setReadOnly(readOnly);
        select(*area);
        return area;
    }
    auto area = std::make_unique<QPlainTextEdit>(text);
    area->setReadOnly(readOnly);
    select(*area);
    return area;
}

QString textOf(const QWidget& field) {
    if (const auto* line = qobject_cast<const QLineEdit*>(&field))
        return line->text();
    if (const auto* area = qobject_cast<const QTextEdit*>(&field))
        return area->toPlainText();
    return qobject_cast<const QPlainTextEdit*>(&field)->toPlainText();
}

} // namespace

// Registering Field lets it be a QTest data column.
Q_DECLARE_METATYPE(Field)

class EditCommandsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Delete removes what is selected, nothing else: with no selection nothing happens. Cut
    // and Paste act on the selection too. A field the user may not edit keeps its text.
    void commandsThatEditActOnTheSelectionOfAnEditableField_data() {
        QTest::addColumn<Field>("kind");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("left");
        const struct {
            const char* name;
            Field kind;
        } kinds[] = {{"line field", Field::Line},
                     {"text area", Field::Rich},
                     {"plain text area", Field::Plain}};
        // Each kind gets four rows: editable or read-only, with either the first 5 characters
        // selected or none. Deleting "some " from "some words" leaves "words".
        for (const auto& [name, kind] : kinds) {
            QTest::addRow("%s, editable, selection", name) << kind << false << 5 << "words";
            QTest::addRow("%s, editable, no selection", name) << kind << false << 0 << "some words";
            QTest::addRow("%s, read-only, selection", name) << kind << true << 5 << "some words";
            QTest::addRow("%s, read-only, no selection", name) << kind << true << 0 << "some words";
        }
    }
    void commandsThatEditActOnTheSelectionOfAnEditableField() {
        QFETCH(Field, kind);
        QFETCH(bool, readOnly);
        QFETCH(int, selected);
        QFETCH(QString, left);
        const QString text = QStringLiteral("some words");

        const std::unique_ptr<QWidget> deleting = makeField(kind, readOnly, text, selected);
        // Clear is expected to be allowed and to report success even on a read-only field or with
        // no selection; only the text left behind tells the cases apart.
        QVERIFY(EditCommands::canPerform(Command::Clear, deleting.get()));
        QVERIFY(EditCommands::perform(Command::Clear, deleting.get()));
        QCOMPARE(textOf(*deleting), left);

        // Setting the clipboard to "before" shows whether Cut wrote to it. Only an editable field
        // with a selection replaces it, with the cut text, for example "some ".
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        const std::unique_ptr<QWidget> cutting = makeField(kind, readOnly, text, selected);
        QVERIFY(EditCommands::perform(Command::Cut, cutting.get()));
        QCOMPARE(textOf(*cutting), left);
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 selected > 0 && !readOnly ? text.left(selected) : QStringLiteral("before"));

        // Paste of "new " replaces a 5-character selection to give "new words". With no selection
        // it inserts at cursor 0 to give "new some words", while a read-only field keeps "some
        // words".
        QGuiApplication::clipboard()->setText(QStringLiteral("new "));
        const std::unique_ptr<QWidget> pasting = makeField(kind, readOnly, text, selected);
        QVERIFY(EditCommands::perform(Command::Paste, pasting.get()));
        QCOMPARE(textOf(*pasting), readOnly ? text : QStringLiteral("new ") + text.mid(selected));
    }
};

LOREBOOK_TEST_MAIN(EditCommandsTest)
#include "tst_editcommands.moc"
