// The window's modal boxes, each through one replaceable function so that tests can answer them.
#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace tavrix {

// An information box with an OK button ("Finished! ...").
using TMessageBoxFn =
    std::function<void(QWidget* Parent, const QString& Text, const QString& Caption)>;
// An error box: the message of an exception that a handler raised.
using TErrorBoxFn = std::function<void(QWidget* Parent, const QString& Text)>;
// A question box with Yes and No: true for Yes.
using TQuestionBoxFn =
    std::function<bool(QWidget* Parent, const QString& Text, const QString& Caption)>;
// An input box: the answer, or nothing on Cancel.
using TInputBoxFn = std::function<std::optional<QString>(
    QWidget* Parent, const QString& Caption, const QString& Prompt, const QString& Default)>;

void ShowInformation(QWidget* Parent, const QString& Text, const QString& Caption);
void ShowError(QWidget* Parent, const QString& Text);
bool AskYesNo(QWidget* Parent, const QString& Text, const QString& Caption);
// Shows the exception being handled (call it only inside a catch block) in the error box: its
// message, or "An unknown error occurred." for one that is no std::exception.
void ShowCurrentException(QWidget* Parent);
std::optional<QString> InputBox(QWidget* Parent, const QString& Caption, const QString& Prompt,
                                const QString& Default);

// Put a function in place (an empty one restores the real box); returns the previous one.
TMessageBoxFn SetInformationBox(TMessageBoxFn Fn);
TErrorBoxFn SetErrorBox(TErrorBoxFn Fn);
TInputBoxFn SetInputBox(TInputBoxFn Fn);
TQuestionBoxFn SetQuestionBox(TQuestionBoxFn Fn);

}  // namespace tavrix
