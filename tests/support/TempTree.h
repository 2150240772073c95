// A small real folder tree in a fresh temporary folder, removed again at the end of the test.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace tavrix::test {

class TempTree {
  public:
    // Paths are relative to the root; one ending in "/" is a folder, any other a file whose
    // content is its own path (so every file's content is unique and can be checked).
    explicit TempTree(std::initializer_list<std::string> Paths = {});
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    // The root folder, ending in "/".
    const std::string& Root() const { return root_; }
    // The root folder as a user names it, without the trailing "/".
    std::string Folder() const { return root_.substr(0, root_.size() - 1); }
    std::string Path(const std::string& Relative) const { return root_ + Relative; }

    void Add(const std::string& Relative);
    void Write(const std::string& Relative, const std::string& Content);
    std::string Read(const std::string& Relative) const;
    bool Exists(const std::string& Relative) const;  // without following a final link
    void Link(const std::string& Relative, const std::string& Target);  // symbolic link

    // Every entry below the root, sorted, folders with a trailing "/", links not followed.
    std::vector<std::string> List() const;
    // Every file below the root with its content, "path=content", sorted.
    std::vector<std::string> Contents() const;

  private:
    std::string root_;
};

// True when the process can read a folder whatever its permissions (root).
bool PermissionsAreIgnored();

}  // namespace tavrix::test
