/*
 * Measures syntax highlighting line by line, over a whole text in one call, and for the regex
 * lookup alone. The block functions return sample code with a number filled in, the families table
 * pairs each sample with its language, and fileLines repeats a sample to the wanted length. Inputs
 * are prepared before the timed loops, so the loops hold only calls into the highlighter, and the
 * byte totals are worked out once they end. The benchmarks that cover several languages receive an
 * index into the table, so its order decides which number means which language.
 */
#include "BenchMain.h"
#include "Services/SyntaxHighlighter.h"

#include <QtCore/QStringList>
#include <QtGui/QGuiApplication>

#include <benchmark/benchmark.h>

#include <random>

using namespace Qt::StringLiterals;

namespace {

// About forty lines of ordinary code per language family, repeated with changing names and
// numbers to the length of a large source file.
QString cppBlock(int i)
{
    const QString n = QString::number(i);
    // Every $ in the text becomes the block number, in names and values alike: with i = 7,
    // kPageSize$ = 4096 * $ turns into kPageSize7 = 4096 * 7. A closing parenthesis directly
    // followed by a double quote would end the raw string early, so the sample code must not
    // contain that pair.
    return uR"(// Loads the rows of one page; a failed read leaves the cache as it was.
#include "Storage/PageCache.h"
#include <algorithm>

namespace storage {

/* The page size is fixed when the file is made, so it is read once
   and kept for the life of the reader. */
static constexpr int kPageSize$ = 4096 * $;

class PageReader$ final : public Reader
{
public:
    explicit PageReader$(const std::string &path, int flags = 0x1F) : m_path(path), m_flags(flags) {}
    ~PageReader$() override = default;

    bool read(std::vector<Row> &rows, std::size_t limit) const override
    {
        if (limit == 0 || m_path.empty())
            return false;
        const auto start = rows.size();
        for (std::size_t index = 0; index < limit; ++index) {
            Row row;
            row.id = static_cast<long>(index) + $;
            row.name = "row-" + std::to_string(index) + "\t\"quoted\"";
            row.weight = 0.75 * double(index) + 1.5e-3;
            if (!decode(row, m_flags & 0b1010))
                throw std::runtime_error("cannot decode row");
            rows.push_back(std::move(row));
        }
        std::sort(rows.begin() + start, rows.end(), [](const Row &a, const Row &b) { return a.id < b.id; });
        return true; // TODO(perf): reserve first
    }

private:
    std::string m_path;
    int m_flags = 0;
};

} // namespace storage
)"_s.replace(u'$', n);
}

QString pythonBlock(int i)
{
    const QString n = QString::number(i);
    // Triple quotes, an f-string and both plain quote styles appear together, and one comment
    // starts after code on the same line, so string and comment matching compete within single
    // lines.
    return uR"(# Reads the settings of one account and merges them with the defaults.
import json
from pathlib import Path


@dataclass
class Account$:
    """One account as the settings file stores it."""

    name: str
    limit: int = $
    ratio: float = 0.25

    def load(self, folder: Path) -> dict:
        path = folder / f"account-{self.name}.json"
        if not path.exists():
            return {"name": self.name, 'limit': self.limit}
        with open(path, encoding="utf-8") as handle:
            data = json.load(handle)
        for key, value in data.items():
            if value is None or key.startswith('_'):
                continue  # private keys stay out
            self.__dict__[key] = value
        return data

    async def refresh(self, client, retries=3):
        for attempt in range(retries):
            try:
                return await client.fetch(self.name, timeout=1.5 * attempt)
            except TimeoutError as error:
                print("retry", attempt, error)
        raise RuntimeError('gave up after %d tries' % retries)


def summary(accounts: list[Account$]) -> str:
    total = sum(a.limit for a in accounts if a.ratio > 0.1)
    return "Total: " + str(total) + " in " + str(len(accounts)) + " accounts"
)"_s.replace(u'$', n);
}

QString javascriptBlock(int i)
{
    const QString n = QString::number(i);
    return uR"(// Renders the list of orders and keeps the selection across refreshes.
import { Store } from './store.js';

const PAGE_SIZE_$ = 50;

export class OrderList$ extends HTMLElement {
  constructor(store = new Store()) {
    super();
    this.store = store;
    this.selected = null;
    /* The first render waits for the fonts, so the widths below are right. */
    this.ready = document.fonts.ready.then(() => this.render());
  }

  async refresh(page = 0) {
    const response = await fetch(`/api/orders?page=${page}&size=${PAGE_SIZE_$}`);
    if (!response.ok) {
      throw new Error('request failed: ' + response.status);
    }
    const orders = await response.json();
    for (const order of orders) {
      order.total = Math.round(order.amount * 1.2 * 100) / 100;
      order.label = `#${order.id} ${order.customer ?? "unknown"}`;
    }
    this.store.replace(orders, { keepSelection: true, limit: 0x400 + $ });
    return orders.length;
  }

  render() {
    const rows = this.store.items.map((order, index) =>
      `<tr class="${index % 2 === 0 ? 'even' : 'odd'}"><td>${order.label}</td></tr>`);
    this.innerHTML = '<table>' + rows.join('') + '</table>';
  }
}

customElements.define('order-list-$', OrderList$);
)"_s.replace(u'$', n);
}

QString sqlBlock(int i)
{
    const QString n = QString::number(i);
    // Keywords come in both cases, SELECT as well as insert into, so matching has to cope with
    // either form.
    return uR"(-- Monthly totals per customer, newest first.
CREATE TABLE IF NOT EXISTS Orders$ (
    id INTEGER PRIMARY KEY,
    customer_id INTEGER NOT NULL REFERENCES Customers(id) ON DELETE CASCADE,
    amount DECIMAL(10, 2) DEFAULT 0.00,
    created_at TIMESTAMP NOT NULL,
    note TEXT
);

/* The index makes the monthly report read only one range. */
CREATE INDEX orders_$_created ON Orders$ (created_at);

insert into Orders$ (id, customer_id, amount, created_at, note)
values ($, 17, 249.90, '2024-05-01 10:00:00', "first order");

SELECT c.Name, COUNT(o.id) AS orders, SUM(o.amount) AS total, AVG(o.amount) AS average
FROM Customers c
LEFT JOIN Orders$ o ON o.customer_id = c.id
WHERE o.created_at BETWEEN '2024-01-01' AND '2024-12-31'
  AND c.Name LIKE 'A%'
GROUP BY c.Name
HAVING SUM(o.amount) > 1000
ORDER BY total DESC
LIMIT 50 OFFSET $;

update Orders$ set note = 'checked' where amount > 100 and note is null;
)"_s.replace(u'$', n);
}

QString htmlBlock(int i)
{
    const QString n = QString::number(i);
    return uR"(<!-- Section $: the order summary, filled in by the script below. -->
<section id="summary-$" class="card">
  <h2>Order Summary</h2>
  <table class="orders">
    <thead>
      <tr><th>Item</th><th>Quantity</th><th>Price</th></tr>
    </thead>
    <tbody>
      <tr><td>Paper, A4</td><td>12</td><td>4.50</td></tr>
      <tr><td>Ink Cartridge</td><td>3</td><td>19.99</td></tr>
      <tr><td>Stapler</td><td>1</td><td>7.25</td></tr>
    </tbody>
  </table>
  <p class="note">Prices include VAT of 20%. Delivery within 3 days.</p>
  <a href="/orders/$" title="Open order $">Details</a>
</section>
)"_s.replace(u'$', n);
}

QString jsonBlock(int i)
{
    const QString n = QString::number(i);
    // Each block is one object with a trailing comma and no enclosing brackets are added, so the
    // repeated text reads as a run of array elements and not as a complete document.
    return uR"(  {
    "id": $,
    "name": "Package $",
    "version": "1.4.$",
    "private": false,
    "description": "Reads and writes the Settings of One Account",
    "weights": [0.5, 1.25, 3e-2, 42],
    "dependencies": {
      "left-pad": "^1.3.0",
      "Lodash": "4.17.21"
    },
    "scripts": { "test": "node --test", "build": "tsc -p ." }
  },
)"_s.replace(u'$', n);
}

using BlockMaker = QString (*)(int);

// Ties a sample to the language it is highlighted as. The two must agree, or the rules of one
// language would be timed on the code of another.
struct Family
{
    // Set as the label of a run, because the benchmark's own name carries only the index.
    const char *name;
    SourceLanguage language;
    BlockMaker block;
};

// Index 0 is cpp and index 3 is sql. A row added at the end gets its own runs without further
// changes, since the ranges below come from std::size; a row put in between shifts the numbers of
// those after it.
const Family families[] = {
    {"cpp", SourceLanguage::cpp, cppBlock},          {"python", SourceLanguage::python, pythonBlock},
    {"javascript", SourceLanguage::javascript, javascriptBlock}, {"sql", SourceLanguage::sql, sqlBlock},
    {"html", SourceLanguage::html, htmlBlock},       {"json", SourceLanguage::json, jsonBlock},
};

constexpr int kFileLines = 5000;

// Appends block 1, block 2 and so on until there are enough lines, then cuts the last block to
// fit. The samples end in a newline, so split leaves an empty last entry and blocks are set apart
// by an empty line. The loop ends because split yields at least one entry per block.
QStringList fileLines(BlockMaker block, int lineCount)
{
    QStringList lines;
    for (int i = 1; lines.size() < lineCount; ++i)
        lines += block(i).split(u'\n');
    lines.resize(lineCount);
    return lines;
}

// Counts the text as UTF-8, the way a file on disk would hold it, and not as the UTF-16 a QString
// holds. The added 1 stands for the newline that split removed.
qint64 utf8Size(const QStringList &lines)
{
    qint64 size = 0;
    for (const QString &line : lines)
        size += line.toUtf8().size() + 1;
    return size;
}

// What the diff view does while it paints: one highlight per visible line.
void BM_HighlightEachLine(benchmark::State &state)
{
    const Family &family = families[state.range(0)];
    const QStringList lines = fileLines(family.block, kFileLines);
    const SyntaxHighlighter highlighter;
    for (auto _ : state) {
        // A call is given one line and the language, so a comment that spans two lines, as in the
        // C++ sample, arrives as two separate texts.
        for (const QString &line : lines)
            benchmark::DoNotOptimize(highlighter.highlight(line, family.language));
    }
    state.SetLabel(family.name);
    state.SetBytesProcessed(state.iterations() * utf8Size(lines));
    // The counter holds a total and the library divides it by the measured time: 20 passes over
    // 5,000 lines in 2 seconds show as 50,000 lines per second.
    state.counters["lines"] = benchmark::Counter(double(state.iterations()) * lines.size(),
                                                 benchmark::Counter::kIsRate);
}
// DenseRange includes both ends, so the last index is the size less one: 0 to 5 for six families.
BENCHMARK(BM_HighlightEachLine)->DenseRange(0, std::size(families) - 1)->Unit(benchmark::kMillisecond);

// One screen of a C++ diff: a hundred rows.
void BM_HighlightScreen(benchmark::State &state)
{
    // One C++ block splits into 41 entries, so three blocks make 123 and the third is cut off
    // after its 18th line.
    const QStringList lines = fileLines(cppBlock, 100);
    const SyntaxHighlighter highlighter;
    for (auto _ : state) {
        for (const QString &line : lines)
            benchmark::DoNotOptimize(highlighter.highlight(line, SourceLanguage::cpp));
    }
    state.SetBytesProcessed(state.iterations() * utf8Size(lines));
}
BENCHMARK(BM_HighlightScreen)->Unit(benchmark::kMicrosecond);

// The whole-file view and the conflict editor: one call over the whole text.
void BM_TokensWholeFile(benchmark::State &state)
{
    const Family &family = families[state.range(0)];
    const QStringList lines = fileLines(family.block, kFileLines);
    // With the newlines back in place, a construct that spans lines reaches tokens in one piece,
    // unlike in the line-by-line benchmark.
    const QString text = lines.join(u'\n');
    for (auto _ : state)
        benchmark::DoNotOptimize(SyntaxHighlighter::tokens(text, family.language));
    state.SetLabel(family.name);
    state.SetBytesProcessed(state.iterations() * utf8Size(lines));
}
BENCHMARK(BM_TokensWholeFile)->DenseRange(0, std::size(families) - 1)->Unit(benchmark::kMillisecond);

// Minified code on one line, made of the pieces such code is made of. It holds no "//", so every
// rule runs over the whole line rather than a line comment claiming the rest of it.
QString minifiedJavaScript(qsizetype size)
{
    // Pieces are drawn without regard to grammar, so brackets and backticks need not pair up.
    static const char16_t *const pieces[] = {
        u"function ", u"return ", u"var ", u"const ", u"if(", u"){", u"}", u"else{", u"for(var ",
        u"=0;", u"<", u".length;", u"++)", u"null", u"this.", u"new ", u"Error(", u"\"invalid\"", u"'px'",
        u"`${", u"}`", u"0x1f", u"3.5e2", u"42", u"typeof ", u"===", u"!==", u"&&", u"||", u"?", u":",
        u",", u";", u"(", u")", u"[", u"]", u"Math.max(", u"Object.keys(", u"Promise", u"undefined",
        u"/*!license*/", u"\"a\\\"b\"", u"true", u"false", u"instanceof ", u"JSON.parse("};
    // The fixed seed gives the same text on every run with the same standard library, which keeps
    // timings comparable.
    std::mt19937 random(42);
    std::uniform_int_distribution<std::size_t> piece(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> letter(0, 25);
    QString text;
    text.reserve(size);
    while (text.size() < size) {
        // The letter that follows every piece also keeps two license comments in a row from
        // touching, which would put a // into the line.
        text += QStringView(pieces[piece(random)]);
        // Short names, as a minifier leaves them.
        text += QChar(u'a' + letter(random));
        // Eight of the 26 possible draws, about three in ten, add a second letter. Each draw
        // advances the generator, so adding or removing one changes all the text after it.
        if (letter(random) < 8)
            text += QChar(u'a' + letter(random));
    }
    // The last round can overshoot, so the cut makes the length exact, even if it falls inside a
    // token. The text is pure ASCII, so its length is also its size in UTF-8 bytes.
    text.truncate(size);
    return text;
}

void BM_TokensMinifiedLine(benchmark::State &state)
{
    const QString text = minifiedJavaScript(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(SyntaxHighlighter::tokens(text, SourceLanguage::javascript));
    state.SetBytesProcessed(state.iterations() * text.toUtf8().size());
}
// 1,048,576 and 2,097,152 characters: if the time more than doubles between them, the cost grows
// faster than the length.
BENCHMARK(BM_TokensMinifiedLine)->Arg(1 << 20)->Arg(2 << 20)->Unit(benchmark::kMillisecond);

// The largest key there is: Swift's keyword rule.
void BM_CachedRegexHit(benchmark::State &state)
{
    // The rule is picked by position, so adding, removing or moving a Swift rule ahead of it
    // changes what is measured.
    const SyntaxHighlighter::Rule rule = SyntaxHighlighter::rules(SourceLanguage::swift).at(6);
    // The first request for this pattern and these options happens before the timing, so the loop
    // only repeats a key that has been asked for already.
    SyntaxHighlighter::cachedRegex(rule.pattern, rule.options);
    for (auto _ : state)
        benchmark::DoNotOptimize(SyntaxHighlighter::cachedRegex(rule.pattern, rule.options));
}
BENCHMARK(BM_CachedRegexHit);

} // namespace

int main(int argc, char **argv)
{
    // The BENCHMARK macros register their functions during static initialization, before main
    // runs, so no registration callback is passed.
    return runBenchmarks<QGuiApplication>(argc, argv);
}
