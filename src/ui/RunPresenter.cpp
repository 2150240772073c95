#include "RunPresenter.h"

#include <QCheckBox>
#include <QLabel>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

#include "Bytes.h"
#include "FileControls.h"
#include "LinesMemo.h"
#include "platform/Path.h"

namespace tavrix {

namespace {

constexpr auto kBatchInterval = std::chrono::milliseconds(20);

// The chosen folder's length without trailing "/", so that the label keeps the "/" in front of
// the rest of the path (also for the root folder "/").
int32_t RootLength(const std::string& folder) {
    size_t len = folder.size();
    while (len > 0 && folder[len - 1] == '/') --len;
    return static_cast<int32_t>(len);
}

// Cuts s to at most max bytes without splitting a UTF-8 sequence.
std::string CutUtf8(const std::string& s, size_t max) {
    if (s.size() <= max) return s;
    size_t cut = max;
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
    return s.substr(0, cut);
}

}  // namespace

// Lives on the worker thread: gathers the job's reports into the presenter's pending batch and
// queues a Drain when the last one is old enough.
class TRunPresenter::TFeed final : public TJobObserver {
  public:
    TFeed(TRunPresenter& Presenter, std::stop_source Stop, bool Report)
        : p_(Presenter), stop_(std::move(Stop)), report_(Report) {}

    void EntryDone(const TEntryOutcome& Outcome, const TTally& Tally) override {
        if (report_) p_.report_.Add(Outcome, p_.root_);
        const std::string_view name = p_.undo_ ? Outcome.NewName : Outcome.Name;
        // A name of printable ASCII is shown as it is; any other is escaped first, as it is
        // painted everywhere (Bytes.h).
        std::string escaped;
        if (Outcome.Kind == TOutcomeKind::Renamed && !Outcome.Plain)
            escaped = Printable(std::string(Outcome.Directory).append(name));
        bool post = false;
        {
            const std::lock_guard lock(p_.mutex_);
            TPending& b = p_.pending_;
            if (Outcome.Kind != TOutcomeKind::Unreadable) {
                b.Directory.assign(Outcome.Directory);
                b.Name.assign(Outcome.Name);
                b.Entry = true;
            }
            if (Outcome.Kind == TOutcomeKind::Renamed) {
                if (Outcome.Plain)
                    b.Lines.Add(Outcome.Directory, name);
                else
                    b.Lines.Add(escaped);
                b.Count = true;
            }
            b.Tally = Tally;
            post = TakePost(b);
        }
        // The box is read after every handled entry: a tick ends the job after this one.
        if (Outcome.Kind != TOutcomeKind::Unreadable && p_.stopBox_.load(std::memory_order_relaxed))
            stop_.request_stop();
        if (post) Post();
    }

    void Warning(const std::string& Message) override {
        QString line = Display(Message);
        if (!line.isEmpty()) line[0] = line[0].toUpper();  // a line of its own
        const QByteArray bytes = line.toUtf8();
        bool post = false;
        {
            const std::lock_guard lock(p_.mutex_);
            p_.pending_.Lines.Add(std::string_view(bytes.constData(), bytes.size()));
            post = TakePost(p_.pending_);
        }
        if (post) Post();
    }

  private:
    // One queued call at a time: the window's thread takes everything pending when it comes.
    // Under the lock, with the batch just changed: whether this change is the one to post it.
    static bool TakePost(TPending& Batch) {
        if (Batch.Posted) return false;
        Batch.Posted = true;
        return true;
    }
    void Post() { QMetaObject::invokeMethod(&p_, &TRunPresenter::Tick, Qt::QueuedConnection); }

    TRunPresenter& p_;
    std::stop_source stop_;
    bool report_;
};

TRunPresenter::TRunPresenter(QObject* Parent) : QObject(Parent) {
    setObjectName(QStringLiteral("RunPresenter"));
}

void TRunPresenter::SetControls(const TControls& Controls) {
    c_ = Controls;
    connect(c_.Stop_Chk, &QCheckBox::toggled, this,
            [this](bool On) { stopBox_.store(On, std::memory_order_relaxed); });
    stopBox_ = c_.Stop_Chk->isChecked();
}

void TRunPresenter::Begin(const std::string& Folder, bool Undo, int32_t Expected) {
    undo_ = Undo;
    expected_ = Expected;
    root_ = WithTrailingSlash(Folder);
    FRootLen = RootLength(Folder);
    FShortRoot = "\xE2\x80\xA6";  // "…": the chosen folder, shortened
    c_.ResultFileNames_Memo->clear();
    c_.CurFileName_Lab->clear();
    c_.Progress_Lab->clear();
    if (expected_ > 0) c_.ProgressBar->SetMax(expected_);
    c_.ProgressBar->SetPosition(0);
    report_.clear();
    const std::lock_guard lock(mutex_);
    pending_ = TPending();
}

std::unique_ptr<TJobObserver> TRunPresenter::Feed(std::stop_source Stop, bool Report) {
    return std::make_unique<TFeed>(*this, std::move(Stop), Report);
}

std::string TRunPresenter::EntryLabel(const std::string& Directory, const std::string& Name) const {
    const size_t from = std::min(Directory.size(), static_cast<size_t>(FRootLen));
    return FShortRoot + CutUtf8(Directory.substr(from), 255) + Name;
}

int TRunPresenter::ProgressPosition(int32_t Renamed) {
    const int r = Renamed % 100;
    return r == 0 ? 100 : r;
}

void TRunPresenter::Tick() {
    // Painted less than an interval ago: the rest of the interval gathers more.
    const auto since = std::chrono::steady_clock::now() - lastPaint_;
    if (since < kBatchInterval) {
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(kBatchInterval - since);
        QTimer::singleShot(wait, this, &TRunPresenter::Tick);
        return;
    }
    Drain();
}

void TRunPresenter::Drain() {
    TPending batch;
    {
        const std::lock_guard lock(mutex_);
        batch = std::move(pending_);
        pending_ = TPending();
        pending_.Tally = batch.Tally;
    }
    lastPaint_ = std::chrono::steady_clock::now();
    Paint(batch);
}

void TRunPresenter::Paint(TPending& Batch) {
    if (Batch.Entry)
        c_.CurFileName_Lab->setText(DisplayName(EntryLabel(Batch.Directory, Batch.Name)));
    if (Batch.Count) {
        const int32_t count = Batch.Tally.Renamed;
        c_.Progress_Lab->setText(QString::number(count));
        c_.ProgressBar->SetPosition(expected_ > 0 ? std::min(count, expected_)
                                                  : ProgressPosition(count));
    }
    if (!Batch.Lines.empty()) {
        // The list follows its newest line, unless the user has scrolled up to read.
        QScrollBar* bar = c_.ResultFileNames_Memo->verticalScrollBar();
        const bool follow = bar->value() >= bar->maximum();
        c_.ResultFileNames_Memo->AppendLines(Batch.Lines);
        if (follow) bar->setValue(bar->maximum());
    }
    emit Painted();
}

}  // namespace tavrix
