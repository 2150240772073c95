/*
 * Shows messages, errors, yes/no questions and a one-line text prompt. Each goes to a replaceable
 * function kept in a variable shared by the whole program, and to a modal Qt dialog while that
 * function is empty. The setters swap the function and hand back the previous one, so a caller can
 * restore it afterwards.
 */
#include "Dialogs.h"

#include <QInputDialog>
#include <QMessageBox>
#include <algorithm>
#include <exception>
#include <utility>

#include "Tr.h"

namespace tavrix {

namespace {
TMessageBoxFn g_information;
TErrorBoxFn g_error;
TInputBoxFn g_input;
TQuestionBoxFn g_question;
}  // namespace

void ShowInformation(QWidget* Parent, const QString& Text, const QString& Caption) {
    if (g_information) return g_information(Parent, Text, Caption);
    QMessageBox::information(Parent, Caption, Text, QMessageBox::Ok);
}

void ShowError(QWidget* Parent, const QString& Text) {
    if (g_error) return g_error(Parent, Text);
    QMessageBox::critical(Parent, QStringLiteral("Tavrix"), Text, QMessageBox::Ok);
}

bool AskYesNo(QWidget* Parent, const QString& Text, const QString& Caption) {
    if (g_question) return g_question(Parent, Text, Caption);
    // No is the default button, and any answer other than Yes counts as false.
    return QMessageBox::question(Parent, Caption, Text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

// Call it only from within a catch handler: the bare throw rethrows the exception being handled,
// and with none it ends the program through std::terminate. The text goes through ShowError, so a
// replaced error box receives it too.
void ShowCurrentException(QWidget* Parent) {
    try {
        throw;
    } catch (const std::exception& e) {
        ShowError(Parent, QString::fromUtf8(e.what()));
    } catch (...) {
        ShowError(Parent, Tr("An unknown error occurred."));
    }
}

std::optional<QString> InputBox(QWidget* Parent, const QString& Caption, const QString& Prompt,
                                const QString& Default) {
    if (g_input) return g_input(Parent, Caption, Prompt, Default);
    QInputDialog dialog(Parent);
    dialog.setWindowTitle(Caption);
    dialog.setLabelText(Prompt);
    dialog.setTextValue(Default);
    // Wide enough for its title beside the window manager's buttons, and for a path.
    dialog.setMinimumWidth(std::max(360, dialog.fontMetrics().horizontalAdvance(Caption) + 160));
    // A cancelled dialog gives nullopt, which keeps it apart from an empty text that was accepted.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.textValue();
}

TMessageBoxFn SetInformationBox(TMessageBoxFn Fn) {
    return std::exchange(g_information, std::move(Fn));
}
TErrorBoxFn SetErrorBox(TErrorBoxFn Fn) {
    return std::exchange(g_error, std::move(Fn));
}
TInputBoxFn SetInputBox(TInputBoxFn Fn) {
    return std::exchange(g_input, std::move(Fn));
}
TQuestionBoxFn SetQuestionBox(TQuestionBoxFn Fn) {
    return std::exchange(g_question, std::move(Fn));
}

}  // namespace tavrix
