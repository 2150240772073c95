// The Options page's preset box: the presets of tavrix-cli --preset, --save-preset and
// --delete-preset (rename/Presets.h, the same files and the same strict reading), chosen, saved
// under a name and deleted from the window.
#pragma once

#include <QWidget>
#include <functional>

#include "rename/RunOptions.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace tavrix {

class TPresetBox final : public QWidget {
    Q_OBJECT
  public:
    // Asked: the run the window's controls ask for now (what "Save as" keeps). Use: puts a
    // preset's run into the controls, or says why the window cannot show it ("" when used).
    TPresetBox(std::function<TRunOptions()> Asked, std::function<QString(const TRunOptions&)> Use,
               QWidget* Parent = nullptr);

    // The list of presets read again (a preset saved by tavrix-cli meanwhile shows up); the
    // chosen one stays chosen while it is there.
    void Refresh();
    // The preset chosen ("" before the first choice).
    QString Chosen() const;

    // The handlers. What goes wrong is said in a box, and then nothing has changed: a damaged
    // preset (the line named), a name that is no plain name, a file that cannot be written.
    void Choose(const QString& Name);
    void SaveAs();  // asks for the name, then Save
    // True when saved (after asking before another preset of that name is replaced).
    bool Save(const QString& Name);
    void DeleteChosen();  // after asking

    // Its caption, to be placed by the page (it leads to the list).
    QLabel* Caption() const { return caption_; }

    // Places its parts in its size (at every resize; the page calls it once while hidden).
    void Arrange();

  protected:
    void resizeEvent(QResizeEvent* Event) override;
    void showEvent(QShowEvent* Event) override;

  private:
    void UpdateButtons();

    std::function<TRunOptions()> asked_;
    std::function<QString(const TRunOptions&)> use_;
    QLabel* caption_ = nullptr;
    QComboBox* Preset_Cmb = nullptr;
    QPushButton* SavePreset_Btn = nullptr;
    QPushButton* DeletePreset_Btn = nullptr;
    QString chosen_;
};

// "" when Name can name a preset; else why not, in words.
QString PresetNameProblem(const QString& Name);

}  // namespace tavrix
