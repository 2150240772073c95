/*
 * Builds a real folder tree under the system's temporary folder and lists or reads it back for
 * comparison. Paths given and returned are relative to root_, whose trailing "/" lets them be
 * joined by plain appending and cut off again by its length. The destructor removes the whole
 * tree.
 */
#include "TempTree.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace tavrix::test {

TempTree::TempTree(std::initializer_list<std::string> Paths) {
    std::string templ = (fs::temp_directory_path() / "tavrix-test-XXXXXX").string();
    // Replaces the X's in place with a unique name, so templ holds the real path afterwards.
    if (mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = templ + "/";
    for (const auto& p : Paths) Add(p);
}

TempTree::~TempTree() {
    std::error_code ec;
    // Give back every permission a test took away, so that everything can be removed. A folder
    // is visited before it is entered, so its permission is back in time.
    chmod(root_.c_str(), 0700);
    for (auto it = fs::recursive_directory_iterator(root_, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // Links are left out because chmod follows them and would change a folder outside the
        // tree.
        if (it->is_directory() && !it->is_symlink()) chmod(it->path().c_str(), 0700);
    }
    // Takes an error code so that a failed removal does not throw out of the destructor.
    fs::remove_all(root_, ec);
}

// Add("sub/a.txt") creates sub when needed and writes "sub/a.txt" into the file.
void TempTree::Add(const std::string& Relative) {
    if (!Relative.empty() && Relative.back() == '/') {
        fs::create_directories(root_ + Relative);
    } else {
        Write(Relative, Relative);
    }
}

// Replaces the content of an existing file.
void TempTree::Write(const std::string& Relative, const std::string& Content) {
    const fs::path p(root_ + Relative);
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << Content;
    if (!out) throw std::runtime_error("cannot write " + p.string());
}

// A file that cannot be opened reads as "", the same as an empty one.
std::string TempTree::Read(const std::string& Relative) const {
    std::ifstream in(root_ + Relative, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool TempTree::Exists(const std::string& Relative) const {
    struct stat st;
    // lstat looks at the link itself, so a dangling link exists too.
    return lstat((root_ + Relative).c_str(), &st) == 0;
}

// Target is stored as given; a relative one is resolved from the link's own folder, not from the
// root.
void TempTree::Link(const std::string& Relative, const std::string& Target) {
    const fs::path p(root_ + Relative);
    fs::create_directories(p.parent_path());
    fs::create_symlink(Target, p);
}

std::vector<std::string> TempTree::List() const {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root_)) {
        std::string rel = e.path().string().substr(root_.size());
        if (e.is_directory() && !e.is_symlink()) rel += "/";
        out.push_back(rel);
    }
    // Directory order is unspecified, so tests can compare whole lists only after sorting.
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> TempTree::Contents() const {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root_)) {
        // is_regular_file follows links, hence the second check: a link to a file is not listed as
        // a file.
        if (e.is_regular_file() && !e.is_symlink()) {
            const std::string rel = e.path().string().substr(root_.size());
            out.push_back(rel + "=" + Read(rel));
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Root passes permission checks, so taking a folder's permissions away has no effect for it.
bool PermissionsAreIgnored() {
    return geteuid() == 0;
}

}  // namespace tavrix::test
