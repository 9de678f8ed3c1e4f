#pragma once

#include "Models/CommitAuthor.h"

#include <QtCore/QExplicitlySharedDataPointer>
#include <QtCore/QList>
#include <QtCore/QSharedData>

#include <initializer_list>
#include <iterator>

// The authors of a graph commit, read like a list of `CommitAuthor` values.
//
// A long history holds a record per commit, nearly always with one author who also wrote many
// other commits. So the first author lives inline, without an allocation of its own, and each
// person's name and addresses are held once and shared by every entry that names them. Elements
// are handed out by value: an element cannot be changed in place, only appended or replaced.
class CommitAuthors
{
public:
    struct Shared;
    struct Person;
    using PersonPointer = QExplicitlySharedDataPointer<const Person>;

    using value_type = CommitAuthor;
    using size_type = qsizetype;
    using difference_type = qsizetype;
    using reference = const CommitAuthor;
    using const_reference = const CommitAuthor;

    class const_iterator
    {
    public:
        using iterator_category = std::input_iterator_tag;
        using iterator_concept = std::random_access_iterator_tag;
        using value_type = CommitAuthor;
        using difference_type = qsizetype;
        using reference = const CommitAuthor;

        struct Arrow
        {
            CommitAuthor value;
            const CommitAuthor *operator->() const { return &value; }
        };
        using pointer = Arrow;

        const_iterator() = default;
        const_iterator(const CommitAuthors *owner, qsizetype index) : m_owner(owner), m_index(index) {}

        const CommitAuthor operator*() const { return m_owner->at(m_index); }
        Arrow operator->() const { return {m_owner->at(m_index)}; }
        const CommitAuthor operator[](qsizetype n) const { return m_owner->at(m_index + n); }

        const_iterator &operator++() { ++m_index; return *this; }
        const_iterator operator++(int) { const_iterator was = *this; ++m_index; return was; }
        const_iterator &operator--() { --m_index; return *this; }
        const_iterator operator--(int) { const_iterator was = *this; --m_index; return was; }
        const_iterator &operator+=(qsizetype n) { m_index += n; return *this; }
        const_iterator &operator-=(qsizetype n) { m_index -= n; return *this; }
        friend const_iterator operator+(const_iterator it, qsizetype n) { return it += n; }
        friend const_iterator operator+(qsizetype n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, qsizetype n) { return it -= n; }
        friend qsizetype operator-(const const_iterator &a, const const_iterator &b) { return a.m_index - b.m_index; }
        friend bool operator==(const const_iterator &a, const const_iterator &b) { return a.m_index == b.m_index; }
        friend auto operator<=>(const const_iterator &a, const const_iterator &b) { return a.m_index <=> b.m_index; }

    private:
        const CommitAuthors *m_owner = nullptr;
        qsizetype m_index = 0;
    };
    using iterator = const_iterator;

    CommitAuthors() = default;
    CommitAuthors(std::initializer_list<CommitAuthor> authors);
    CommitAuthors(const QList<CommitAuthor> &authors);

    // A person record to share between many entries (see append below).
    static PersonPointer person(const QString &name, const std::optional<QString> &email,
                                const std::optional<QString> &avatar = std::nullopt);

    qsizetype size() const;
    qsizetype count() const { return size(); }
    qsizetype length() const { return size(); }
    bool isEmpty() const { return !m_data; }
    bool empty() const { return isEmpty(); }

    // `index` must be in range, as for QList.
    CommitAuthor at(qsizetype index) const;
    CommitAuthor operator[](qsizetype index) const { return at(index); }
    // A default-built author (with a fresh id) when out of range, as QList::value gives.
    CommitAuthor value(qsizetype index) const;
    CommitAuthor value(qsizetype index, const CommitAuthor &fallback) const;
    CommitAuthor first() const { return at(0); }
    CommitAuthor constFirst() const { return at(0); }
    CommitAuthor front() const { return at(0); }
    CommitAuthor last() const { return at(size() - 1); }
    CommitAuthor constLast() const { return at(size() - 1); }
    CommitAuthor back() const { return at(size() - 1); }

    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    const_iterator constBegin() const { return begin(); }
    const_iterator constEnd() const { return end(); }

    void append(const CommitAuthor &author);
    void push_back(const CommitAuthor &author) { append(author); }
    // Appends an author whose texts are `person`'s, without copying them.
    void append(const QUuid &id, const PersonPointer &person, const QDateTime &date);
    void clear();
    // Kept for code written against QList; there is nothing to reserve.
    void reserve(qsizetype) {}

    QList<CommitAuthor> toList() const;

    // Element by element, with CommitAuthor's equality (ids and avatars are not compared).
    friend bool operator==(const CommitAuthors &a, const CommitAuthors &b);

    // What `m_data` points at: a person, or a group of several authors.
    struct Shared : QSharedData
    {
        explicit Shared(bool group) : isGroup(group) {}
        virtual ~Shared() = default;
        const bool isGroup;
    };

private:
    struct Group;

    // Empty: no data. One author: `m_data` is the person, `m_id` and `m_date` are the author's.
    // More: `m_data` is a group holding every entry; `m_id` and `m_date` are unused.
    QUuid m_id;
    QDateTime m_date;
    QExplicitlySharedDataPointer<const Shared> m_data;
};

// Name, e-mail and avatar of one person, shared by every author entry that names them.
struct CommitAuthors::Person final : CommitAuthors::Shared
{
    Person() : Shared(false) {}

    QString name;
    std::optional<QString> email;
    std::optional<QString> avatar;
};
