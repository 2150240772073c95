// What the rows on show were made of: the folder and every field, box, list and number of the
// pages that make the preview, taken when a preview arrives. A question that keeps the names
// typed in the preview puts them back, so that the rows, the names typed in them and the inputs
// stay together.
#pragma once

#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <string>
#include <vector>

namespace tavrix {

class TDirectoryListBox;

class TPreviewInputs {
  public:
    // Pages: the widgets whose line edits, check boxes, combo boxes and spin boxes (but those of
    // Left) make the preview; Folder: the folder tree.
    TPreviewInputs(std::vector<QWidget*> Pages, std::vector<QWidget*> Left,
                   TDirectoryListBox* Folder);

    void Take();
    // Gives each input its value of the last Take back (while PuttingBack() is true).
    void PutBack();
    bool PuttingBack() const { return puttingBack_; }

  private:
    struct TValue {
        QPointer<QWidget> Widget;  // gone meanwhile: nothing to put back
        QVariant Value;
    };
    std::vector<QWidget*> Inputs() const;

    std::vector<QWidget*> pages_;
    std::vector<QWidget*> left_;
    TDirectoryListBox* folder_;
    std::vector<TValue> values_;
    std::string folderPath_;
    bool puttingBack_ = false;
};

}  // namespace tavrix
