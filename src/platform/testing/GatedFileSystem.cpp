/*
 * Moves block in Pass until the test hands out permits with Let or lifts the gate with Open; the
 * other calls go straight to inner_, CheckMoveEntry after an optional sleep. The gate's state sits
 * under one mutex, and the moving thread and the test's thread wait on the same condition
 * variable. A test can call WaitHeld to learn that a run has stopped at the gate, act, and then
 * call Let or Open.
 */
#include "GatedFileSystem.h"

#include <chrono>
#include <thread>

namespace tavrix {

void GatedFileSystem::Let(int N) {
    const std::lock_guard lock(mutex_);
    // Permits add up: Let(2) and then Let(1) let three moves through a shut gate.
    allowed_ += N;
    changed_.notify_all();
}

void GatedFileSystem::Open() {
    const std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
}

void GatedFileSystem::Shut() {
    // Unspent permits are dropped too, so the next move is held. Nobody needs waking, since
    // shutting the gate cannot end a wait.
    const std::lock_guard lock(mutex_);
    open_ = false;
    allowed_ = 0;
}

bool GatedFileSystem::WaitHeld(int Made, int TimeoutMs) {
    std::unique_lock lock(mutex_);
    // The count must match exactly: after Let(2) on a new gate, WaitHeld(2) returns true once the
    // third move arrives, while WaitHeld(1) asked at that point runs into its timeout.
    return changed_.wait_for(lock, std::chrono::milliseconds(TimeoutMs),
                             [&] { return held_ && made_ == Made; });
}

int GatedFileSystem::Made() {
    const std::lock_guard lock(mutex_);
    return made_;
}

void GatedFileSystem::Pass() {
    std::unique_lock lock(mutex_);
    // With a permit at hand the wait below returns without releasing the mutex, so WaitHeld sees
    // held_ set only for a move that had to wait.
    held_ = true;
    changed_.notify_all();
    changed_.wait(lock, [&] { return open_ || allowed_ > 0; });
    held_ = false;
    // An open gate spends no permits.
    if (!open_) --allowed_;
    // Counted before the inner move runs, so Made includes a move that then fails.
    ++made_;
    changed_.notify_all();
}

std::unique_ptr<FolderHandle> GatedFileSystem::OpenFolder(const std::string& Path,
                                                          std::error_code& Error) {
    return inner_.OpenFolder(Path, Error);
}

std::unique_ptr<FolderHandle> GatedFileSystem::OpenSubFolder(FolderHandle& Parent,
                                                             const std::string& Name,
                                                             std::error_code& Error) {
    return inner_.OpenSubFolder(Parent, Name, Error);
}

std::unique_ptr<DirectoryListing> GatedFileSystem::List(FolderHandle& Folder,
                                                        const std::string& Prefix, int32_t Attr,
                                                        bool Details, TSearchRec& F,
                                                        std::error_code& Error) {
    return inner_.List(Folder, Prefix, Attr, Details, F, Error);
}

std::error_code GatedFileSystem::MoveEntry(FolderHandle& Folder, const std::string& From,
                                           const std::string& To, TMoveNotes* Notes) {
    Pass();
    return inner_.MoveEntry(Folder, From, To, Notes);
}

std::error_code GatedFileSystem::CheckMoveEntry(FolderHandle& Folder, const std::string& From,
                                                const std::string& To) {
    if (CheckDelayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(CheckDelayMs));
    return inner_.CheckMoveEntry(Folder, From, To);
}

std::unique_ptr<FolderHandle> GatedFileSystem::OpenFolderExactly(const std::string& Path,
                                                                 std::error_code& Error) {
    return inner_.OpenFolderExactly(Path, Error);
}

std::error_code GatedFileSystem::Identify(FolderHandle& Folder, TFolderId& Id, std::string* Path) {
    return inner_.Identify(Folder, Id, Path);
}

std::error_code GatedFileSystem::LookUp(FolderHandle& Folder, const std::string& Name, bool Exact,
                                        TEntryInfo& Info) {
    return inner_.LookUp(Folder, Name, Exact, Info);
}

std::error_code GatedFileSystem::RemovePlaceholder(FolderHandle& Folder, const std::string& Name) {
    return inner_.RemovePlaceholder(Folder, Name);
}

std::error_code GatedFileSystem::RemoveSecondName(FolderHandle& Folder, const std::string& Name,
                                                  const std::string& Other) {
    return inner_.RemoveSecondName(Folder, Name, Other);
}

std::error_code GatedFileSystem::CaptureTime(FolderHandle& Folder, const std::string& Name,
                                             std::tm& Out) {
    return inner_.CaptureTime(Folder, Name, Out);
}

std::error_code GatedFileSystem::StatEntry(const std::string& Path, TSearchRec& F) {
    return inner_.StatEntry(Path, F);
}

}  // namespace tavrix
