/*
 * Stores a commit's authors in one of three shapes and turns them back into CommitAuthor values on
 * demand. Appending moves an object from empty to a single inline author and then to a group, and
 * clearing takes it back to empty. Readers go through size and at, which look at isGroup to pick
 * the cast. Copies of an object share its data, so no step writes to a record that is already in
 * place.
 */
#include "Models/CommitAuthors.h"

namespace {

struct Entry
{
    QUuid id;
    QDateTime date;
    CommitAuthors::PersonPointer person;
};

CommitAuthor made(const QUuid &id, const CommitAuthors::Person &person, const QDateTime &date)
{
    return CommitAuthor{.id = id, .name = person.name, .email = person.email, .avatar = person.avatar, .date = date};
}

} // namespace

// Two or more authors. Never changed once shared: appending builds a new group.
struct CommitAuthors::Group final : CommitAuthors::Shared
{
    Group() : Shared(true) {}

    QList<Entry> entries;
};

CommitAuthors::CommitAuthors(std::initializer_list<CommitAuthor> authors)
{
    for (const CommitAuthor &author : authors)
        append(author);
}

CommitAuthors::CommitAuthors(const QList<CommitAuthor> &authors)
{
    for (const CommitAuthor &author : authors)
        append(author);
}

CommitAuthors::PersonPointer CommitAuthors::person(const QString &name, const std::optional<QString> &email,
                                                   const std::optional<QString> &avatar)
{
    auto *made = new Person;
    made->name = name;
    made->email = email;
    made->avatar = avatar;
    return PersonPointer(made);
}

qsizetype CommitAuthors::size() const
{
    if (!m_data)
        return 0;
    // A lone person counts as one; the flag must be checked before the cast, since Shared itself
    // holds no entries.
    return m_data->isGroup ? static_cast<const Group &>(*m_data).entries.size() : 1;
}

CommitAuthor CommitAuthors::at(qsizetype index) const
{
    Q_ASSERT_X(index >= 0 && index < size(), "CommitAuthors::at", "index out of range");
    if (m_data->isGroup) {
        const Entry &entry = static_cast<const Group &>(*m_data).entries.at(index);
        return made(entry.id, *entry.person, entry.date);
    }
    // A person record has no id or date, so for a single author these come from the object itself.
    return made(m_id, static_cast<const Person &>(*m_data), m_date);
}

CommitAuthor CommitAuthors::value(qsizetype index) const
{
    return index >= 0 && index < size() ? at(index) : CommitAuthor();
}

CommitAuthor CommitAuthors::value(qsizetype index, const CommitAuthor &fallback) const
{
    return index >= 0 && index < size() ? at(index) : fallback;
}

void CommitAuthors::append(const CommitAuthor &author)
{
    // Builds a new person record on each call; sharing one between commits takes the other
    // overload with a pointer from person().
    append(author.id, person(author.name, author.email, author.avatar), author.date);
}

void CommitAuthors::append(const QUuid &id, const PersonPointer &person, const QDateTime &date)
{
    Q_ASSERT(person);
    if (!m_data) {
        m_id = id;
        m_date = date;
        m_data = QExplicitlySharedDataPointer<const Shared>(person.data());
        return;
    }
    // From the second author on, each append builds a whole new group, so other copies still
    // holding the old data keep their authors. The entries are copied each time, which suits short
    // lists.
    auto *group = new Group;
    if (m_data->isGroup) {
        group->entries = static_cast<const Group &>(*m_data).entries;
    } else {
        // The inline author becomes entry 0 and keeps its id and date. The reference count sits
        // inside the person record, so a second pointer made from the raw one shares that count,
        // and the person survives when m_data is replaced below.
        group->entries.append(Entry{m_id, m_date, PersonPointer(static_cast<const Person *>(m_data.data()))});
    }
    group->entries.append(Entry{id, date, person});
    m_id = QUuid();
    m_date = QDateTime();
    m_data = QExplicitlySharedDataPointer<const Shared>(group);
}

void CommitAuthors::clear()
{
    m_id = QUuid();
    m_date = QDateTime();
    m_data.reset();
}

QList<CommitAuthor> CommitAuthors::toList() const
{
    QList<CommitAuthor> list;
    list.reserve(size());
    for (const CommitAuthor &author : *this)
        list.append(author);
    return list;
}

bool operator==(const CommitAuthors &a, const CommitAuthors &b)
{
    const qsizetype size = a.size();
    if (size != b.size())
        return false;
    for (qsizetype i = 0; i < size; ++i) {
        if (!(a.at(i) == b.at(i)))
            return false;
    }
    return true;
}
