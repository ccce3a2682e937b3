#include "EditCommands.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

using EditCommands::Command;

// The web view whose page the focus is in: the view hands its focus to an inner widget.
QWebEngineView* webViewAround(const QWidget* focus) {
    for (const QWidget* widget = focus; widget; widget = widget->parentWidget())
        if (auto* view = qobject_cast<const QWebEngineView*>(widget))
            return const_cast<QWebEngineView*>(view);
    return nullptr;
}

// Copy and Select All only read; every other command changes the text.
bool changesText(Command command) {
    return command != Command::Copy && command != Command::SelectAll;
}

template <typename TextEditor> void performOnTextEditor(Command command, TextEditor* editor) {
    // Text the user may not edit stays as it is, whichever command reaches it.
    if (editor->isReadOnly() && changesText(command))
        return;
    switch (command) {
    case Command::Undo:
        editor->undo();
        break;
    case Command::Cut:
        editor->cut();
        break;
    case Command::Copy:
        editor->copy();
        break;
    case Command::Paste:
        editor->paste();
        break;
    case Command::Clear:
        // Delete removes the selection and nothing else: it is not the Delete key, which takes
        // the character after the cursor when nothing is selected.
        if constexpr (std::is_same_v<TextEditor, QLineEdit>) {
            if (editor->hasSelectedText())
                editor->del();
        } else {
            editor->textCursor().removeSelectedText();
        }
        break;
    case Command::SelectAll:
        editor->selectAll();
        break;
    }
}

} // namespace

namespace EditCommands {

bool canPerform(Command command, const QWidget* focus) {
    if (qobject_cast<const QLineEdit*>(focus) || qobject_cast<const QTextEdit*>(focus) ||
        qobject_cast<const QPlainTextEdit*>(focus))
        return true;
    // A page has no undo of its own that the menu should reach.
    return command != Command::Undo && webViewAround(focus) != nullptr;
}

bool perform(Command command, QWidget* focus) {
    if (!canPerform(command, focus))
        return false;
    if (auto* field = qobject_cast<QLineEdit*>(focus)) {
        performOnTextEditor(command, field);
        return true;
    }
    if (auto* area = qobject_cast<QTextEdit*>(focus)) {
        performOnTextEditor(command, area);
        return true;
    }
    if (auto* area = qobject_cast<QPlainTextEdit*>(focus)) {
        performOnTextEditor(command, area);
        return true;
    }
    QWebEnginePage* page = webViewAround(focus)->page();
    switch (command) {
    case Command::Cut:
        page->triggerAction(QWebEnginePage::Cut);
        break;
    case Command::Copy:
        page->triggerAction(QWebEnginePage::Copy);
        break;
    case Command::Paste:
        page->triggerAction(QWebEnginePage::Paste);
        break;
    case Command::Clear:
        // The page has no delete action of its own; the editing command removes the selection
        // where the page is editable and does nothing elsewhere.
        page->runJavaScript(QStringLiteral("document.execCommand('delete');"));
        break;
    case Command::SelectAll:
        page->triggerAction(QWebEnginePage::SelectAll);
        break;
    case Command::Undo:
        return false;
    }
    return true;
}

} // namespace EditCommands
