// The file list's names: a folder of a million files costs their bytes and 16 bytes each (one
// store of blocks), not a QString each; the text of a name is made only for the lines painted.
#pragma once

#include <QAbstractListModel>
#include <cstdint>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "ByteStore.h"

namespace tavrix {

// Names (bytes) in the order of Sort.
class TNameList {
  public:
    void Add(std::string_view Name);
    size_t size() const { return names_.size(); }
    bool empty() const { return names_.empty(); }
    void clear() {
        names_.clear();
        bytes_.clear();
        keys_.clear();
    }
    std::string_view operator[](size_t I) const {
        return bytes_.View(names_[I].At, names_[I].Size);
    }
    // Sorts by name ignoring case (the case-folded text's bytes); names that differ only in
    // case, by their bytes. In steps, giving up between two when a stop is requested: false then.
    bool Sort(std::stop_token Stop);

  private:
    struct TName {
        TByteStore::TAt At;
        uint32_t Size = 0;
        uint32_t Key = UINT32_MAX;  // the folded text's index in keys_; none for ASCII names
    };
    bool Before(const TName& A, const TName& B) const;
    std::vector<TName> names_;
    TByteStore bytes_;
    std::vector<std::string> keys_;  // the folded text of the names beyond ASCII
};

// A list model of names, each shown as the window shows a name (DisplayName).
class TNameListModel final : public QAbstractListModel {
    Q_OBJECT
  public:
    using QAbstractListModel::QAbstractListModel;
    void SetNames(TNameList Names);
    const TNameList& Names() const { return names_; }
    int rowCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role) const override;

  private:
    TNameList names_;
};

}  // namespace tavrix
