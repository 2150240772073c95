// The Options page's list of further rules: pairs of an old and a new pattern, each applied to
// the name that the rule before it made (the first rule is the pattern pair of the page "File"),
// as tavrix-cli -x FOLDER OLD1 NEW1 OLD2 NEW2 ... applies them (TRunOptions::MoreRules).
#pragma once

#include <QWidget>
#include <string>
#include <utility>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;

namespace tavrix {

using TRules = std::vector<std::pair<std::string, std::string>>;

class TRulesList final : public QWidget {
    Q_OBJECT
  public:
    explicit TRulesList(QWidget* Parent = nullptr);

    // The rules in their order, as the run takes them; a row with both patterns empty (one just
    // added, not typed in yet) is no rule.
    TRules Rules() const;
    // The rules shown from now on (a preset chosen); no row is current.
    void SetRules(const TRules& Rules);

    // The buttons' handlers. A new rule goes after the current one (at the end when none is
    // current), and its old pattern is edited at once.
    void AddRule();
    void RemoveRule();  // the current one
    // The current rule goes one place up (By -1) or down (By 1), and stays current.
    void MoveRule(int By);

    // Its caption, to be placed by the page (it leads to the list).
    QLabel* Caption() const { return caption_; }

    // Places its parts in its size (at every resize; the page calls it once while hidden).
    void Arrange();

  signals:
    // The rules changed (typed, added, removed, moved, set).
    void Changed();

  protected:
    void resizeEvent(QResizeEvent* Event) override;
    void changeEvent(QEvent* Event) override;

  private:
    void UpdateButtons();
    void Renumber();
    // The row at Row with the two patterns.
    void PutRow(int Row, const QString& Old, const QString& New);

    QLabel* caption_ = nullptr;
    QTableWidget* Rules_Grid = nullptr;
    QPushButton* AddRule_Btn = nullptr;
    QPushButton* RemoveRule_Btn = nullptr;
    QPushButton* RuleUp_Btn = nullptr;
    QPushButton* RuleDown_Btn = nullptr;
    bool quiet_ = false;  // the rows are being set: one Changed at the end
};

}  // namespace tavrix

Q_DECLARE_METATYPE(tavrix::TRules)
