// Opening the merge editor on a conflicted file of 1, 10 and 70 MB (about 214 conflicts a
// megabyte, as 15,000 in 70 MB): the model's load, from reading the file to the hunks applied, and
// the whole editor, from its first show to the merge panels painted. Each reports its time, the
// longest the event loop went without a turn, the peak and the held memory against the three
// stage texts' size, and what the process still holds once the editor has closed.
#include "BenchMain.h"
#include "ThemedViews.h"
#include "Preview/MockGitService.h"
#include "ViewModels/ConflictResolutionViewModel.h"
#include "Views/Conflict/ConflictResolutionView.h"
#include "Views/DesignSystem/WindowTheme.h"

#include <QCoro/QCoroTask>
#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFuture>
#include <QtCore/QHash>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The three sides of a file of about `megabytes` MB and the working tree git leaves for them.
struct Conflicted
{
    QString base;
    QString ours;
    QString theirs;
    QByteArray workingTree;
};

Conflicted conflicted(int megabytes)
{
    const int conflicts = megabytes * 214;
    const int gap = 66;
    Conflicted file;
    QString clean;
    const auto side = [](QString &text, const QString &line) { text += line; };
    int n = 0;
    for (int c = 0; c <= conflicts; ++c) {
        clean.clear();
        for (int i = 0; i < gap; ++i, ++n)
            clean += u"    total += values["_s + QString::number(n) + u"] * factor; // running sum of the series\n"_s;
        for (QString *text : {&file.base, &file.ours, &file.theirs})
            side(*text, clean);
        file.workingTree += clean.toUtf8();
        if (c == conflicts)
            break;
        const QString id = QString::number(c);
        QString base;
        QString ours;
        QString theirs;
        for (int k = 0; k < 2; ++k) {
            const QString at = id + u'_' + QString::number(k);
            base += u"    int value"_s + at + u" = compute("_s + id + u"); // original\n"_s;
            ours += u"    long value"_s + at + u" = computeOurs("_s + id + u"); // ours\n"_s;
            theirs += u"    short value"_s + at + u" = computeTheirs("_s + id + u"); // theirs\n"_s;
        }
        file.base += base;
        file.ours += ours;
        file.theirs += theirs;
        file.workingTree += "<<<<<<< HEAD\n" + ours.toUtf8() + "=======\n" + theirs.toUtf8() + ">>>>>>> topic\n";
    }
    return file;
}

const Conflicted &sample(int megabytes)
{
    static std::map<int, Conflicted> made;
    auto found = made.find(megabytes);
    if (found == made.end())
        found = made.emplace(megabytes, conflicted(megabytes)).first;
    return found->second;
}

qint64 statusKilobytes(const char *field)
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// Starts the peak resident size afresh from the current one.
void resetPeak()
{
    QFile refs(u"/proc/self/clear_refs"_s);
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

double megabytes(qint64 kilobytes)
{
    return double(kilobytes) / 1024.0;
}

// The longest the event loop went without a turn while `work` ran it, as a window's key presses
// would wait: a timer asks for a turn every 5 ms.
class StallWatch
{
public:
    StallWatch()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_clock.start();
        m_timer.start();
    }
    double longestMs() const { return double(m_longest) / 1e6; }

private:
    void tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

void spinUntil(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Each read decodes the blob afresh on a worker, as git's output is, so the texts the model holds
// are its own.
class DecodingGitService : public MockGitService
{
public:
    QHash<QString, QByteArray> bytes;

    QFuture<QString> readBlob(const RepoEntry &, const QString &hash) override
    {
        return QtConcurrent::run(QThreadPool::globalInstance(),
                                 [blob = bytes.value(hash)] { return QString::fromUtf8(blob); });
    }
};

struct Setup
{
    QTemporaryDir folder;
    std::shared_ptr<DecodingGitService> git = std::make_shared<DecodingGitService>();
    RepoEntry repo;
    ConflictEntry conflict;
    double stageBytes = 0;

    explicit Setup(int size)
    {
        const Conflicted &file = sample(size);
        QFile out(folder.filePath(u"big.txt"_s));
        out.open(QIODevice::WriteOnly);
        out.write(file.workingTree);
        out.close();
        git->bytes = {{u"o"_s, file.ours.toUtf8()}, {u"t"_s, file.theirs.toUtf8()}, {u"b"_s, file.base.toUtf8()}};
        repo.path = folder.path();
        conflict.path = u"big.txt"_s;
        conflict.oursHash = u"o"_s;
        conflict.theirsHash = u"t"_s;
        conflict.baseHash = u"b"_s;
        stageBytes = 0;
        for (const QByteArray &blob : std::as_const(git->bytes))
            stageBytes += double(blob.size());
    }
};

void report(benchmark::State &state, const Setup &setup, qint64 before, qint64 peak, qint64 held, qint64 after,
            double stallMs)
{
    const double stagesMB = setup.stageBytes / 1e6;
    state.counters["stages_MB"] = stagesMB;
    state.counters["peak_MB"] = megabytes(peak - before);
    state.counters["held_MB"] = megabytes(held - before);
    state.counters["peak_per_stages"] = megabytes(peak - before) * 1.048576 / stagesMB;
    state.counters["after_close_MB"] = megabytes(after - before);
    state.counters["longest_stall_ms"] = stallMs;
}

// The model alone: reading the file and cutting it on a worker, the stage texts and the hunks
// applied here.
void BM_Load(benchmark::State &state)
{
    const Setup setup(int(state.range(0)));
    for (auto _ : state) {
        malloc_trim(0);
        const qint64 before = statusKilobytes("VmRSS:");
        resetPeak();
        qint64 held = 0;
        double stall = 0;
        {
            auto model = std::make_shared<ConflictResolutionViewModel>(setup.repo, setup.conflict, setup.git);
            StallWatch watch;
            QCoro::waitFor(model->load());
            stall = watch.longestMs();
            held = statusKilobytes("VmRSS:");
        }
        QThreadPool::globalInstance()->waitForDone();
        settle();
        QThreadPool::globalInstance()->waitForDone();
        const qint64 peak = statusKilobytes("VmHWM:");
        report(state, setup, before, peak, held, statusKilobytes("VmRSS:"), stall);
    }
}

// The editor as the banner opens it: shown, loaded, and the merge panels painted; then closed.
void BM_OpenEditor(benchmark::State &state)
{
    const Setup setup(int(state.range(0)));
    for (auto _ : state) {
        malloc_trim(0);
        const qint64 before = statusKilobytes("VmRSS:");
        resetPeak();
        qint64 held = 0;
        double stall = 0;
        {
            auto model = std::make_shared<ConflictResolutionViewModel>(setup.repo, setup.conflict, setup.git);
            auto view = std::make_unique<ConflictResolutionView>(model);
            WindowTheme::attach(view.get(), &engine().engine);
            view->resize(1000, 700);
            StallWatch watch;
            view->show();
            spinUntil([&] { return model->hasLoaded() && !model->isLoading(); });
            // The lists lay themselves out over the next turns, as the window would let them.
            QElapsedTimer after;
            after.start();
            spinUntil([&] { return after.elapsed() > 500; });
            stall = watch.longestMs();
            benchmark::DoNotOptimize(view->grab());
            held = statusKilobytes("VmRSS:");
            view->close();
        }
        QThreadPool::globalInstance()->waitForDone();
        settle();
        QThreadPool::globalInstance()->waitForDone();
        const qint64 peak = statusKilobytes("VmHWM:");
        report(state, setup, before, peak, held, statusKilobytes("VmRSS:"), stall);
    }
}

} // namespace

BENCHMARK(BM_Load)->Arg(1)->Arg(10)->Arg(70)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OpenEditor)->Arg(1)->Arg(10)->Arg(70)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    return runBenchmarks<QApplication>(argc, argv);
}
