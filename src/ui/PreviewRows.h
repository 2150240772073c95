// The rows of a preview, or of what a run did: one for every entry, so a million of them at
// times, twice over while a run replaces its preview's rows. They are held compactly: each row's
// name, new name and reason bytes in one store of blocks, its folder (below the chosen one) and
// its reason by index into tables of the distinct ones, and a few bytes of outcome. A row as a
// struct of strings (TPreviewRow) is made only when one is asked for; the window's models read
// the bytes where they lie and make text only for the rows painted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>

#include "ByteStore.h"
#include "rename/Outcome.h"

namespace tavrix {

// One entry and its outcome.
struct TPreviewRow {
    std::string Path;     // below the chosen folder: "sub/name"; a folder that was not read: "sub/"
    std::string NewName;  // empty for a folder that was not read
    TOutcomeKind Kind = TOutcomeKind::Renamed;
    std::string Reason;  // Skipped, Unreadable: why, in words
    bool Taken = false;  // Skipped because an entry with the new name exists
};

// Rows in the order of the walk. Appending one copies its bytes; nothing appended moves again.
class TPreviewRows {
  public:
    TPreviewRows();
    TPreviewRows(std::initializer_list<TPreviewRow> Rows);

    void push_back(const TPreviewRow& Row);
    // The row of an outcome of a run of the folder Root (ending in "/"), as RowFor makes it,
    // without making its strings.
    void Add(const TEntryOutcome& Outcome, const std::string& Root);

    size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }
    void clear();

    // A row's parts, where they lie (valid until the rows change). Its path is Folder + Name:
    // Folder is the path up to and with its last "/" ("" or "sub/"), Name the rest.
    TOutcomeKind Kind(size_t Row) const { return static_cast<TOutcomeKind>(rows_[Row].Kind); }
    bool Taken(size_t Row) const { return rows_[Row].Taken; }
    std::string_view Folder(size_t Row) const { return folders_[rows_[Row].Folder]; }
    std::string_view Name(size_t Row) const {
        return bytes_.View(rows_[Row].At, rows_[Row].NameSize);
    }
    std::string_view NewName(size_t Row) const {
        return bytes_.View(rows_[Row].At, rows_[Row].NewSize, rows_[Row].NameSize);
    }
    std::string_view Reason(size_t Row) const { return reasons_[rows_[Row].Reason]; }
    std::string Path(size_t Row) const;
    // The same number for rows in the same folder, and only for them.
    uint32_t FolderIndex(size_t Row) const { return rows_[Row].Folder; }
    // The index of a folder's path as Folder gives it; -1 when no row is in it.
    int64_t FindFolder(std::string_view Folder) const;

    // The whole row, made.
    TPreviewRow operator[](size_t Row) const;
    TPreviewRow front() const { return (*this)[0]; }

    // Walks the rows, making each as it is reached.
    class const_iterator {
      public:
        using iterator_category = std::input_iterator_tag;
        using value_type = TPreviewRow;
        using difference_type = std::ptrdiff_t;
        using reference = TPreviewRow;
        struct pointer {
            TPreviewRow Row;
            const TPreviewRow* operator->() const { return &Row; }
        };

        const_iterator() = default;
        const_iterator(const TPreviewRows* Rows, size_t At) : rows_(Rows), at_(At) {}
        TPreviewRow operator*() const { return (*rows_)[at_]; }
        pointer operator->() const { return pointer{(*rows_)[at_]}; }
        const_iterator& operator++() {
            ++at_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator was = *this;
            ++at_;
            return was;
        }
        difference_type operator-(const const_iterator& Other) const {
            return static_cast<difference_type>(at_) - static_cast<difference_type>(Other.at_);
        }
        bool operator==(const const_iterator& Other) const { return at_ == Other.at_; }

      private:
        const TPreviewRows* rows_ = nullptr;
        size_t at_ = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, rows_.size()}; }

    // The bytes held, about (for the benchmarks and the tests).
    size_t Footprint() const;

  private:
    // A row: where its name (then its new name) lies, its folder and its reason.
    struct TRowAt {
        TByteStore::TAt At;
        uint32_t NameSize = 0;
        uint32_t NewSize = 0;
        uint32_t Folder = 0;
        uint32_t Reason = 0;  // 0: none
        uint8_t Kind = 0;
        bool Taken = false;
    };
    void Append(std::string_view Folder, std::string_view Name, std::string_view NewName,
                TOutcomeKind Kind, std::string_view Reason, bool Taken);
    uint32_t FolderNumber(std::string_view Folder);
    uint32_t ReasonNumber(std::string_view Reason);

    std::deque<TRowAt> rows_;  // grows without moving what it holds
    TByteStore bytes_;
    std::deque<std::string> folders_;  // a deque: a view of one stays valid as others come
    std::unordered_map<std::string, uint32_t> folderNumbers_;
    std::deque<std::string> reasons_;  // [0]: none
    std::unordered_map<std::string, uint32_t> reasonNumbers_;
    uint32_t lastFolder_ = UINT32_MAX;  // the folder of the latest row (rows come folder by folder)
};

// The row for an outcome of a run of the folder Root (ending in "/").
TPreviewRow RowFor(const TEntryOutcome& Outcome, const std::string& Root);

}  // namespace tavrix
