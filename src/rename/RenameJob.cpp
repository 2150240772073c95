/*
 * Hands each job to a run object made for that one call, which does the work and returns the
 * result. An undo has two steps: Prepare or PrepareFrom stores a plan in plan_, and Folder, Left
 * and Run then read it, so none of them may be called before a plan is there.
 */
#include "RenameJob.h"

#include "RenameRun.h"
#include "Undo.h"

namespace tavrix {

TRenameJob::TRenameJob(TRunOptions Options, FileSystem& Files)
    : options_(std::move(Options)), files_(Files) {}

TJobResult TRenameJob::Run(TJobObserver& Observer, std::stop_token Stop) {
    TRenameRun run(options_, Observer, files_, std::move(Stop));
    if (!options_.DryRun) run.SetJournalFolder(journalFolder_);
    return run.Execute();
}

TUndoJob::TUndoJob(FileSystem& Files) : files_(&Files) {}
// Defaulted here, where TUndoPlan is complete: the header only declares it, and unique_ptr needs
// the full type to delete it.
TUndoJob::~TUndoJob() = default;
TUndoJob::TUndoJob(TUndoJob&&) noexcept = default;
TUndoJob& TUndoJob::operator=(TUndoJob&&) noexcept = default;

TProblem TUndoJob::Prepare(const PrivateFolder& Folder, const std::vector<TJournal>& Journals,
                           const std::string& Id) {
    // Filled apart from plan_, so that a failed Prepare leaves an earlier plan in place.
    auto plan = std::make_unique<TUndoPlan>();
    if (TProblem problem = PrepareUndo(Folder, Journals, Id, *plan)) return problem;
    plan_ = std::move(plan);
    return {};
}

TProblem TUndoJob::Prepare(const std::string& Folder, const std::string& Id) {
    TProblem problem;
    const auto folder = OpenJournalFolder(Folder, false, problem);
    if (!folder) return {problem.Code, "the journals cannot be used: " + problem.Words};
    return Prepare(*folder, ReadJournals(*folder), Id);
}

void TUndoJob::PrepareFrom(const TJournal& Journal) {
    plan_ = std::make_unique<TUndoPlan>(PlanUndo(Journal, {}));
}

const std::string& TUndoJob::Folder() const {
    return plan_->Header.Run.Folder;
}

int32_t TUndoJob::Left() const {
    return plan_->Total - plan_->RestoredBefore;
}

TJobResult TUndoJob::Run(TJobObserver& Observer, std::stop_token Stop) {
    TUndoRun undo(*plan_, Observer, *files_, std::move(Stop));
    undo.SetJournalFolder(journalFolder_);
    return undo.Execute();
}

}  // namespace tavrix
