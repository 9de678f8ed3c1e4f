#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>

#include <functional>

// Reads the output of `git cat-file --batch` as it arrives, in pieces cut anywhere: one answer
// per object asked for, in the order asked. A found object is a header line
// "<object> <type> <size>", its content and a line feed; any other header line ("<object>
// missing", "<object> ambiguous") is an object git cannot give. Nothing of a content is kept:
// each part goes to `content` as it arrives.
class CatFileBatchReader
{
public:
    struct Handler
    {
        // A found object begins: its type ("blob", "tree", ...) and its size in bytes.
        std::function<void(QByteArrayView type, qint64 size)> begin;
        // The next part of its content; the parts of one object join to its whole content.
        std::function<void(QByteArrayView part)> content;
        // Its content is complete.
        std::function<void()> end;
        // git has no such object, or cannot tell which one is meant.
        std::function<void()> notFound;
    };

    explicit CatFileBatchReader(Handler handler);

    // Reads the next piece. Returns false once the output is found malformed (a header that is
    // no header, no line feed after a content); everything after that is ignored.
    bool add(QByteArrayView piece);
    // No answer is cut short: the output so far ends between two answers.
    bool isComplete() const;
    bool isMalformed() const { return m_malformed; }
    // The answers read to their end, found or not.
    qsizetype answers() const { return m_answers; }

private:
    enum class Step { header, content, contentEnd };
    bool readHeader(QByteArrayView line);

    Handler m_handler;
    Step m_step = Step::header;
    QByteArray m_header;
    qint64 m_left = 0;
    qsizetype m_answers = 0;
    bool m_malformed = false;
};
