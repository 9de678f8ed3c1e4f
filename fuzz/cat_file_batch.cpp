#include "FuzzSupport.h"

#include "Parsing/CatFileBatchReader.h"
#include "Support/Utf8TextCheck.h"

#include <QtCore/QList>

// The output of "cat-file --batch" as the blob check reads it: piece by piece, cut anywhere. The
// answers must not depend on where the pieces were cut, and a content handed over must add up
// to the size its header gave.

namespace {

struct Answers
{
    QList<QByteArray> answers;
    bool malformed = false;
    bool complete = false;
    bool text = true;
};

Answers read(const QByteArray &output, qsizetype pieceSize)
{
    Answers result;
    QByteArray current;
    qint64 announced = 0;
    Utf8TextCheck check;
    CatFileBatchReader reader({
        .begin =
            [&](QByteArrayView type, qint64 size) {
                FUZZ_CHECK(size >= 0);
                announced = size;
                current = type.toByteArray() + ' ';
                check = Utf8TextCheck();
            },
        .content =
            [&](QByteArrayView part) {
                FUZZ_CHECK(!part.isEmpty());
                current += part.toByteArray();
                check.add(part);
            },
        .end =
            [&] {
                check.finish();
                const qsizetype header = current.indexOf(' ') + 1;
                FUZZ_CHECK(current.size() - header == announced);
                FUZZ_CHECK(check.isText() == Utf8TextCheck::isText(QByteArrayView(current).sliced(header)));
                result.answers.append(current);
            },
        .notFound = [&] { result.answers.append("-"); },
    });
    for (qsizetype at = 0; at < output.size(); at += pieceSize)
        reader.add(QByteArrayView(output).sliced(at, std::min(pieceSize, output.size() - at)));
    result.malformed = reader.isMalformed();
    result.complete = reader.isComplete();
    FUZZ_CHECK(reader.answers() == result.answers.size());
    return result;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray output = Fuzz::bytes(data, size);
    const Answers whole = read(output, std::max<qsizetype>(output.size(), 1));
    for (const qsizetype pieceSize : {1, 2, 3, 7, 64}) {
        const Answers cut = read(output, pieceSize);
        FUZZ_CHECK(cut.malformed == whole.malformed);
        FUZZ_CHECK(cut.complete == whole.complete);
        // Found malformed at different points, the pieces may have read a few answers more or less.
        if (!whole.malformed)
            FUZZ_CHECK(cut.answers == whole.answers);
    }
    return 0;
}
