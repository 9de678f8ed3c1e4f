#!/usr/bin/env python3
"""Writes src/Preview/data/long-history.graph, the long sample history of "~/Github/pelmo_app_full".

Run by hand (python3 scripts/preview/make-long-history.py); the build never runs it. The history's
shape is fixed: its topology, refs, date bands and authors are written out below. Its texts
(subjects, branch names, paths) are drawn with a fixed seed, and every count that the graph is
meant to show is checked before the file is written: the script refuses to write a file that
misses one.
"""

import hashlib
import os
import random
import statistics
import sys

ROWS = 314
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'src', 'Preview', 'data',
                   'long-history.graph')

# Topology ------------------------------------------------------------------------------------

SKIPS = {43: 45, 102: 105, 103: 149, 132: 149, 146: 149, 147: 149, 183: 185, 185: 187, 266: 268}
MERGES = {17: (30, 18), 31: (33, 32), 33: (35, 34), 35: (44, 36), 46: (57, 47), 79: (93, 80),
          92: (148, 93), 93: (104, 94), 94: (103, 95), 104: (109, 105), 108: (133, 109),
          109: (134, 110), 131: (132, 134), 133: (147, 134), 134: (145, 135), 151: (163, 152),
          164: (166, 165), 166: (168, 167), 170: (184, 171), 184: (186, 185), 187: (190, 188),
          190: (197, 191), 197: (204, 198), 219: (221, 220), 221: (234, 222), 234: (259, 235),
          259: (265, 260), 265: (267, 266), 267: (285, 268), 285: (301, 286)}
PR_MERGES = [17, 31, 33, 35, 46, 79, 93, 104, 109, 134, 151, 164, 166, 170, 184, 187, 190, 197,
             219, 221, 234, 259, 265, 267, 285]
BRANCH_MERGES = [92, 94, 108, 131, 133]
NO_FILES = set(MERGES) | {103, 132, 147, 148, 313}


def parents_of(row):
    if row == ROWS - 1:
        return []
    if row in MERGES:
        return list(MERGES[row])
    return [SKIPS.get(row, row + 1)]


# Authors -------------------------------------------------------------------------------------

NAME_1, NAME_2, NAME_BOT = 'mkovacs', 'Marta Kovacs', 'release-bot'
MAIL_1, MAIL_2, MAIL_BOT, MAIL_4 = ('marta@kovacs.dev', 'mkovacs@users.noreply.example.com',
                                    'release-bot@example.com', 'marta.kovacs@example.org')
COMBINATIONS = {1: (NAME_1, MAIL_1), 2: (NAME_2, MAIL_1), 3: (NAME_1, MAIL_2),
                4: (NAME_BOT, MAIL_BOT), 5: (NAME_2, MAIL_4)}


def combination_of(row):
    if row in PR_MERGES:
        return 2
    if 18 <= row <= 30 or row in (32, 165, 167, 258):
        return 3
    if row in (163, 168, 169, 186):
        return 4
    if row == 313:
        return 5
    return 1


# Refs ----------------------------------------------------------------------------------------

REMOTE_ALONE = [18, 32, 80, 94, 105, 110, 135, 165, 167, 260, 266, 286]
TWINS = [34, 36, 47, 152, 171, 188, 191, 198, 220, 222, 235]
TAGS = {37: 'phase-1-complete', 164: 'v1.2.0', 169: 'v1.1.17', 170: 'v1.1.16', 187: 'v1.1.15',
        190: 'v1.1.14', 197: 'v1.1.13', 204: 'v1.1.12', 205: 'v1.1.11', 206: 'v1.1.10',
        207: 'v1.1.9', 210: 'v1.1.8', 211: 'v1.1.7', 212: 'v1.1.6', 213: 'v1.1.5', 214: 'v1.1.4',
        215: 'v1.1.3', 216: 'v1.1.2', 217: 'v1.1.1', 218: 'v1.1.0'}
CURRENT_BRANCH = 'feature/watch-complications'
ACCOUNT = 'mkovacs'

# Every merged branch's tip is the second parent of its merge; most carry the branch's refs.
BRANCH_NAMES = {
    18: 'feature/step-driven-workflow', 32: 'fix/streak-reset-at-midnight',
    34: 'feature/habit-templates', 36: 'feature/watch-sync', 47: 'fix/notification-permissions',
    80: 'feature/phase-2-steps', 94: 'feature/insights-charts', 95: 'feature/insights-data',
    105: 'fix/chart-axis-labels', 110: 'feature/reminder-snooze', 135: 'feature/dark-mode-polish',
    152: 'fix/watch-complication-refresh', 165: 'chore/release-1.2', 167: 'fix/localization-gaps',
    171: 'feature/export-csv', 185: 'fix/crash-on-empty-week', 188: 'fix/widget-timezone',
    191: 'feature/onboarding-v2', 198: 'fix/sync-duplicates', 220: 'feature/icon-refresh',
    222: 'docs/architecture-notes', 235: 'feature/shared-core', 260: 'fix/watch-battery-drain',
    266: 'fix/reminder-sound', 268: 'cleanup', 286: 'bootstrap-watch-app',
}


def refs_of(row):
    if row == 0:
        return [('local', CURRENT_BRANCH, True)]
    if row == 17:
        return [('local', 'main', False), ('remote', 'origin', False), ('remote', 'origin/main', False)]
    if row in TAGS:
        return [('tag', TAGS[row], False)]
    if row in REMOTE_ALONE:
        return [('remote', 'origin/' + BRANCH_NAMES[row], False)]
    if row in TWINS:
        return [('local', BRANCH_NAMES[row], False), ('remote', 'origin/' + BRANCH_NAMES[row], False)]
    return []


# Dates ---------------------------------------------------------------------------------------

def hours(days, hrs):
    return days * 24 + hrs


def rising(rng, first, last, count):
    """count values from first to last, never falling."""
    inner = sorted(rng.randint(first, last) for _ in range(count - 2))
    return [first] + inner + [last]


def make_ages(rng):
    ages = [None] * ROWS
    for row in range(0, 15):
        ages[row] = 0
    ages[15] = ages[16] = 1
    # 17..162 with three rows a little newer than the row above them.
    ages[17:44] = rising(rng, hours(14, 21), hours(15, 2), 27)     # 17..43, 43 = (15, 2)
    ages[44] = hours(15, 1)
    ages[45:104] = rising(rng, hours(15, 2), hours(23, 10), 59)    # 45..103, 103 = (23, 10)
    ages[104] = hours(23, 8)
    ages[105:133] = rising(rng, hours(23, 8), hours(23, 10), 28)   # 105..132, 132 = (23, 10)
    ages[133] = hours(23, 8)
    ages[134:163] = rising(rng, hours(23, 8), hours(25, 6), 29)    # 134..162
    ages[163:182] = rising(rng, hours(60, 10), hours(64, 1), 19)   # 163..181
    ages[182:267] = rising(rng, hours(97, 19), hours(104, 14), 85)  # 182..266, 266 = (104, 14)
    ages[267] = hours(104, 13)
    ages[268:312] = rising(rng, hours(104, 14), hours(109, 0), 44)  # 268..311
    ages[312] = hours(149, 5)
    ages[313] = hours(149, 6)
    return ages


# Subjects ------------------------------------------------------------------------------------

WORDS = ('habit streak reminder widget watch complication chart insight export sync cloud store '
         'settings onboarding template badge week month calendar theme icon layout spacing '
         'accessibility label voiceover haptics notification permission timezone locale string '
         'catalog preview snapshot model view controller service cache migration schema entry '
         'goal progress ring summary detail list row cell button toolbar sheet tab navigation '
         'step plan task checklist acceptance criteria phase milestone review cleanup lint '
         'workflow script build scheme target signing archive release version changelog').split()
SCOPES = ['watch', 'widget', 'sync', 'charts', 'onboarding', 'settings', 'steps', 'ci']
FREE = ['wip', 'tweak spacing', 'more step notes', 'small fixes', 'update readme',
        'adjust colors', 'bump version', 'clean up imports', 'address review comments',
        'rename files', 'format', 'typo', 'remove dead code', 'tidy up the plan',
        'fix build', 'notes from testing on device', 'update snapshots']
CAPITAL_FREE = ['Update README', 'Fix build on CI', 'Add screenshots', 'Polish watch layout',
                'Update steps', 'Clean up', 'Bump build number', 'Review notes', 'Refresh icons',
                'Merge fixes from device testing', 'Tidy project settings', 'Adjust timeline',
                'Move assets', 'Improve logging', 'Update dependencies', 'Rework spacing',
                'Add sample data', 'Reorder tabs', 'Prepare release notes']
ARROWS = ['→', '—']


CONNECTORS = ['to', 'in', 'on', 'of', 'for', 'the', 'and', 'with']


def words_to(rng, length):
    """Lower-case words joined by spaces, exactly `length` characters long (length >= 2)."""
    for _ in range(1000):
        words = []
        size = -1
        while size < length:
            pool = WORDS if not words or words[-1] in CONNECTORS or rng.random() < 0.6 else CONNECTORS
            remaining = length - size - 1
            exact = [w for w in WORDS + CONNECTORS if len(w) == remaining]
            word = rng.choice(exact) if exact and rng.random() < 0.5 else rng.choice(pool)
            words.append(word)
            size += 1 + len(word)
        if size == length and words[-1] not in CONNECTORS:
            return ' '.join(words)
    raise SystemExit('no words of length %d' % length)


def subject_of_length(rng, head, length):
    """head followed by words, exactly `length` characters (or head alone when it is longer)."""
    if len(head) >= length - 2:
        return head.rstrip()
    return head + words_to(rng, length - len(head))


def make_subjects(rng, pr_numbers):
    subjects = [None] * ROWS
    for row, number in zip(PR_MERGES, pr_numbers):
        branch = BRANCH_NAMES[MERGES[row][1]]
        subjects[row] = 'Merge pull request #%d from %s/%s' % (number, ACCOUNT, branch)
    receiving = {92: BRANCH_NAMES[95], 94: BRANCH_NAMES[95], 108: BRANCH_NAMES[110],
                 131: BRANCH_NAMES[135], 133: BRANCH_NAMES[135]}
    brought = {92: 'main', 94: BRANCH_NAMES[94], 108: 'main', 131: 'main', 133: BRANCH_NAMES[135]}
    brought[133] = 'main'
    for row in BRANCH_MERGES:
        subjects[row] = "Merge branch '%s' into %s" % (brought[row], receiving[row])
    subjects[313] = 'Initial commit'
    subjects[193] = '.'

    rows = [r for r in range(ROWS) if subjects[r] is None]
    rng.shuffle(rows)
    kinds = (['feat:'] * 27 + ['feat(scope):'] * 5 + ['chore:'] * 26 + ['docs:'] * 26 +
             ['refactor:'] * 14 + ['refactor(scope):'] * 9 + ['fix:'] * 10 + ['fix(scope):'] * 4 +
             ['test:'] * 7)
    free = len(rows) - len(kinds)
    # 263 subjects start with a lower-case letter: every prefixed one, and enough free notes.
    capital = (ROWS - 263) - 30 - 1 - 1  # merges, "Initial commit" and "." start otherwise
    kinds += ['free'] * (free - capital) + ['Free'] * capital

    # Lengths: the merges and the two fixed subjects are what they are; the others are drawn so
    # that the median of all is 50 and the longest 148.
    fixed = [len(s) for s in subjects if s is not None]
    below = sum(1 for n in fixed if n < 50)
    above = sum(1 for n in fixed if n > 50)
    half = ROWS // 2 - 1  # at most this many on either side of 50, the rest exactly 50
    targets = ([rng.randint(8, 49) for _ in range(half - below)] +
               [rng.randint(51, 140) for _ in range(half - above - 1)] + [148])
    targets += [50] * (len(rows) - len(targets))
    rng.shuffle(targets)

    arrows = set(rng.sample(range(len(rows)), 6))
    for i, (row, kind, target) in enumerate(zip(rows, kinds, targets)):
        if kind == 'free':
            head = rng.choice(FREE) + ' '
        elif kind == 'Free':
            head = rng.choice(CAPITAL_FREE) + ' '
        elif '(scope)' in kind:
            head = kind.replace('scope', rng.choice(SCOPES)) + ' '
        else:
            head = kind + ' '
        if i in arrows:
            head += rng.choice(WORDS) + ' ' + rng.choice(ARROWS) + ' '
        if len(head) > target - 2:
            target = len(head) + 3
        subjects[row] = subject_of_length(rng, head, target)
    return subjects


# Changed files -------------------------------------------------------------------------------

# (folder, extension) -> entries; the folders and kinds of a mobile app kept with written steps.
CATEGORIES = {
    ('Steps', 'md'): 641, ('Steps', 'yml'): 33, ('Steps', 'sh'): 16,
    ('Pelmo', 'swift'): 424, ('Pelmo', 'png'): 25, ('Pelmo', 'json'): 8, ('Pelmo', 'plist'): 9,
    ('Pelmo', 'entitlements'): 6,
    ('PelmoWatch Watch App', 'swift'): 289, ('PelmoWatch Watch App', 'png'): 14,
    ('PelmoWatch Watch App', 'json'): 4, ('PelmoWatch Watch App', 'plist'): 6,
    ('PelmoWatch Watch App', 'entitlements'): 4,
    ('Shared', 'swift'): 179, ('PelmoTests', 'swift'): 132,
    ('', 'md'): 32, ('', 'yml'): 15, ('', 'sh'): 6, ('', 'other'): 17,
    ('.github/workflows', 'yml'): 50,
    ('Pelmo.xcodeproj', 'pbxproj'): 24, ('Pelmo.xcodeproj', 'xcscheme'): 10,
    ('IconExports', 'png'): 22, ('docs', 'md'): 20,
    ('.assistant', 'yml'): 17, ('.assistant', 'json'): 3,
    ('DummyData', 'json'): 15, ('scripts', 'sh'): 6,
    ('PelmoUITests', 'swift'): 6, ('PelmoWatch Watch AppUITests', 'swift'): 4,
    ('PelmoWidget', 'swift'): 2,
}
SOURCE_EXTENSIONS = {'swift'}
ROOT_OTHER = ['.gitignore', '.swift-version', 'Brewfile', 'Gemfile', 'Gemfile.lock', 'Makefile',
              'Mintfile', '.editorconfig', '.periphery', 'LICENSE', 'Dangerfile', '.ruby-version',
              '.xcode-version', 'codecov', '.env.example', 'Podfile', 'Podfile.lock', 'Cartfile',
              'Package.resolved', '.tool-versions']
STEP_AREAS = ['phase-1', 'phase-2', 'phase-3', 'watch', 'widgets', 'sync', 'insights',
              'onboarding', 'settings', 'release']
SWIFT_AREAS = ['Views', 'Models', 'Services', 'Stores', 'Utilities', 'Extensions', 'Components',
               'Features/Habits', 'Features/Insights', 'Features/Settings', 'Features/Onboarding',
               'Features/Reminders', 'Resources/Assets.xcassets/AppIcon.appiconset']


def camel(rng, count):
    return ''.join(rng.choice(WORDS).capitalize() for _ in range(count))


def new_path(rng, folder, extension, taken):
    for _ in range(1000):
        if folder == '' and extension == 'other':
            name = rng.choice(ROOT_OTHER)
            path = name if name not in taken else '%s.%d' % (name, rng.randint(2, 99))
        elif folder == '':
            path = rng.choice(['README', 'CHANGELOG', 'CONTRIBUTING', 'NOTES', 'TODO', 'PLAN',
                               'ROADMAP', 'SECURITY', '.swiftlint', '.periphery', 'fastlane-notes',
                               'release-checklist']) + '-' + rng.choice(WORDS) + '.' + extension
        elif folder == 'Steps':
            depth = rng.randint(1, 4)
            parts = [rng.choice(STEP_AREAS)] + ['-'.join(rng.sample(WORDS, 2)) for _ in range(depth - 1)]
            path = 'Steps/' + '/'.join(parts) + '/' + '-'.join(rng.sample(WORDS, rng.randint(1, 3))) + '.' + extension
        elif extension in ('swift',):
            area = rng.choice(SWIFT_AREAS[:-1])
            path = folder + '/' + area + '/' + camel(rng, rng.randint(1, 3)) + '.swift'
        elif extension == 'png':
            path = (folder + '/Resources/Assets.xcassets/' + camel(rng, 1) + '.imageset/' +
                    rng.choice(WORDS) + '@' + rng.choice(['1x', '2x', '3x']) + '.png')
            if folder == 'IconExports':
                path = 'IconExports/' + rng.choice(['ios', 'watchos', 'marketing']) + '/icon-%d.png' % rng.randint(16, 1024)
        elif extension == 'json' and folder == 'DummyData':
            path = 'DummyData/' + rng.choice(WORDS) + '-' + rng.choice(WORDS) + '.json'
        elif extension == 'json' and folder == '.assistant':
            path = '.assistant/' + rng.choice(['settings', 'permissions', 'hooks']) + '-' + rng.choice(WORDS) + '.json'
        elif extension == 'json':
            path = folder + '/Resources/Assets.xcassets/' + camel(rng, 1) + '.colorset/Contents.json'
        elif extension == 'yml' and folder == '.assistant':
            path = '.assistant/commands/' + rng.choice(WORDS) + '-' + rng.choice(WORDS) + '.yml'
        elif extension == 'yml':
            path = folder + '/' + rng.choice(WORDS) + '-' + rng.choice(WORDS) + '.yml'
        elif extension == 'sh':
            path = folder + ('/' if folder else '') + rng.choice(WORDS) + '-' + rng.choice(WORDS) + '.sh'
        elif extension == 'plist':
            path = folder + '/' + rng.choice(['Info', 'Settings', 'PrivacyInfo', 'Launch', 'Export']) + camel(rng, 1) + '.plist'
        elif extension == 'entitlements':
            path = folder + '/' + camel(rng, 1) + '.entitlements'
        elif extension == 'pbxproj':
            path = 'Pelmo.xcodeproj/project.pbxproj' if 'Pelmo.xcodeproj/project.pbxproj' not in taken else \
                'Pelmo.xcodeproj/' + camel(rng, 1) + '.pbxproj'
        elif extension == 'xcscheme':
            path = 'Pelmo.xcodeproj/xcshareddata/xcschemes/' + camel(rng, 2) + '.xcscheme'
        elif folder == 'docs':
            path = 'docs/' + '-'.join(rng.sample(WORDS, 2)) + '.md'
        else:
            raise SystemExit('no path form for %r' % ((folder, extension),))
        if path not in taken and len(path) <= 120 and path.count('/') <= 6:
            return path
    raise SystemExit('no free path in %s' % folder)


def split_counts(rng, total, parts, least):
    """parts numbers, each at least `least`, adding up to total."""
    cuts = sorted(rng.sample(range(1, total - parts * (least - 1)), parts - 1))
    sizes = [b - a for a, b in zip([0] + cuts, cuts + [total - parts * (least - 1)])]
    return [s + least - 1 for s in sizes]


MIXES = {'M': 155, 'MA': 55, 'MAD': 25, 'A': 23, 'AD': 11, 'DM': 8, 'D': 2}
TOTALS = {'M': 959, 'A': 793, 'D': 287}


def make_row_statuses(rng):
    """row -> list of statuses (one per entry), meeting every count of rows and entries."""
    rows = [r for r in range(ROWS) if r not in NO_FILES]
    assert len(rows) == 279
    # Row 312 lays out the project: it only adds.
    sizes = {156: 120, 45: 92, 18: 86, 155: 77, 312: 48}
    rest = [r for r in rows if r not in sizes]
    rng.shuffle(rest)
    ones = rest[:88]
    many = rest[88:]
    for r in ones:
        sizes[r] = 1
    remaining = 2039 - sum(sizes.values())
    # Skewed sizes from 2 to 60 for the other rows.
    while True:
        drawn = [min(60, 2 + int(rng.expovariate(1 / 6.4))) for _ in many]
        if sum(drawn) <= remaining:
            break
    extra = remaining - sum(drawn)
    while extra:
        i = rng.randrange(len(drawn))
        if drawn[i] < 60:
            drawn[i] += 1
            extra -= 1
    for r, n in zip(many, drawn):
        sizes[r] = n

    # Mixes: one-file rows can only hold a single kind.
    mixes = {156: 'MA', 312: 'A'}
    pool = []
    for mix, count in MIXES.items():
        pool += [mix] * count
    pool.remove('MA')
    pool.remove('A')
    single = [m for m in pool if len(m) == 1]
    multi = [m for m in pool if len(m) > 1]
    rng.shuffle(single)
    rng.shuffle(multi)
    # 88 one-file rows take single kinds; the remaining single kinds go to bigger rows.
    ones_single = single[:88]
    for r, m in zip(ones, ones_single):
        mixes[r] = m
    others = [r for r in rows if r not in mixes]
    leftover = single[88:] + multi
    rng.shuffle(leftover)
    for r, m in zip(others, leftover):
        mixes[r] = m
    # A row cannot hold more kinds than files: trade mixes with a larger single-kind row.
    for r in others:
        if len(mixes[r]) <= sizes[r]:
            continue
        partners = [o for o in others if len(mixes[o]) == 1 and sizes[o] >= len(mixes[r])
                    and sizes[r] >= 1]
        if not partners:
            return None
        o = rng.choice(partners)
        mixes[r], mixes[o] = mixes[o], mixes[r]

    counts = {}
    for r in rows:
        mix, n = mixes[r], sizes[r]
        if r == 156:
            counts[r] = {'M': 1, 'A': 119}
            continue
        if r == 312:
            counts[r] = {'A': n}
            continue
        parts = split_counts(rng, n, len(mix), 1) if len(mix) > 1 else [n]
        counts[r] = dict(zip(mix, parts))
    # Repair the totals: move entries between the kinds of a row, keeping one of each.
    while True:
        have = {k: sum(c.get(k, 0) for c in counts.values()) for k in 'MAD'}
        if have == TOTALS:
            break
        surplus = [k for k in 'MAD' if have[k] > TOTALS[k]]
        short = [k for k in 'MAD' if have[k] < TOTALS[k]]
        moves = [(r, g, t) for g in surplus for t in short for r in rows
                 if r not in (156, 312) and g in counts[r] and t in counts[r] and counts[r][g] > 1]
        if not moves:
            return None
        r, give, take = rng.choice(moves)
        counts[r][give] -= 1
        counts[r][take] += 1
    return {r: c for r, c in counts.items()}, mixes


def category_quotas():
    """Each category's adds, changes and deletions, in proportion to the overall totals."""
    quotas = {}
    for cat, n in CATEGORIES.items():
        adds = max(1, round(n * TOTALS['A'] / 2039))
        deletions = min(adds - 1 if n > 1 else 0, round(n * TOTALS['D'] / 2039))
        quotas[cat] = {'A': adds, 'D': deletions, 'M': n - adds - deletions}
    big = sorted(CATEGORIES, key=lambda c: -CATEGORIES[c])
    for kind in 'AD':
        i = 0
        while sum(q[kind] for q in quotas.values()) != TOTALS[kind]:
            q = quotas[big[i % 5]]
            step = 1 if sum(x[kind] for x in quotas.values()) < TOTALS[kind] else -1
            q[kind] += step
            q['M'] -= step
            i += 1
    return quotas


def assign_files(rng, counts):
    """row -> sorted list of (status, path), each path added before it is changed or removed."""
    quotas = category_quotas()
    live = {cat: [] for cat in CATEGORIES}
    taken = set()
    files = {}
    for r in sorted(counts, reverse=True):  # oldest first
        entries = []
        used = set()
        for kind in ('A', 'M', 'D'):
            for _ in range(counts[r].get(kind, 0)):
                if kind == 'A':
                    choices = [c for c, q in quotas.items() if q['A'] > 0]
                else:
                    choices = [c for c, q in quotas.items() if q[kind] > 0 and
                               sum(1 for p in live[c] if p not in used) > (1 if kind == 'D' and q['M'] else 0)]
                if not choices:
                    return None
                cat = rng.choices(choices, [quotas[c][kind] for c in choices])[0]
                if kind == 'A':
                    path = new_path(rng, cat[0], cat[1], taken)
                    taken.add(path)
                    live[cat].append(path)
                else:
                    path = rng.choice([p for p in live[cat] if p not in used])
                    if kind == 'D':
                        live[cat].remove(path)
                quotas[cat][kind] -= 1
                used.add(path)
                entries.append((kind, path))
        entries.sort(key=lambda e: e[1].encode('utf-8'))
        files[r] = entries
    return files


# Checks --------------------------------------------------------------------------------------

def check(subjects, ages, files, refs):
    problems = []

    def expect(condition, what):
        if not condition:
            problems.append(what)

    expect(sum(1 for r in range(ROWS) if len(parents_of(r)) == 2) == 30, 'thirty merges')
    entries = [e for r in files for e in files[r]]
    expect(len(entries) == 2039, '2,039 entries (%d)' % len(entries))
    expect(len(files) == 279, '279 rows with files')
    for kind, total in TOTALS.items():
        expect(sum(1 for e in entries if e[0] == kind) == total, '%d %s entries' % (total, kind))
    expect(len({e[1] for e in entries}) == 793, '793 distinct paths (%d)' % len({e[1] for e in entries}))
    expect(sum(1 for r in files if len(files[r]) == 1) == 88, '88 one-file rows')
    sizes = sorted(((len(f), r) for r, f in files.items()), reverse=True)
    expect([r for _, r in sizes[:4]] == [156, 45, 18, 155], 'the four largest rows')
    expect([n for n, _ in sizes[:4]] == [120, 92, 86, 77], 'the sizes of the four largest rows')
    expect(sum(1 for e in files[156] if e[0] == 'A') == 119, '119 added on row 156')
    mixes = {}
    for f in files.values():
        kinds = frozenset(e[0] for e in f)
        mixes[kinds] = mixes.get(kinds, 0) + 1
    for mix, count in MIXES.items():
        expect(mixes.get(frozenset(mix), 0) == count, '%d rows of %s' % (count, mix))
    for r, f in files.items():
        paths = [e[1] for e in f]
        expect(paths == sorted(paths, key=lambda p: p.encode('utf-8')), 'byte order on row %d' % r)
        expect(len(set(paths)) == len(paths), 'no path twice on row %d' % r)
    for path in {e[1] for e in entries}:
        expect(len(path) <= 120 and path.count('/') <= 6, 'path limits: %s' % path)
    by_folder, by_ext = {}, {}
    for _, path in entries:
        top = path.split('/')[0] if '/' in path else ''
        if path.startswith('.github/workflows/'):
            top = '.github/workflows'
        by_folder[top] = by_folder.get(top, 0) + 1
        ext = path.rsplit('.', 1)[-1] if '.' in path.split('/')[-1][1:] else 'other'
        by_ext[ext] = by_ext.get(ext, 0) + 1
    folders = {}
    for (folder, _), n in CATEGORIES.items():
        folders[folder] = folders.get(folder, 0) + n
    expect(by_folder == folders, 'entries by folder %r' % by_folder)
    expect(by_ext.get('swift') == 1036 and by_ext.get('md') == 693 and by_ext.get('yml') == 115 and
           by_ext.get('png') == 61 and by_ext.get('json') == 30 and by_ext.get('sh') == 28,
           'entries by extension %r' % by_ext)

    prefixes = {'feat:': 27, 'chore:': 26, 'docs:': 26, 'refactor:': 14, 'fix:': 10, 'test:': 7}
    for prefix, count in prefixes.items():
        expect(sum(1 for s in subjects if s.startswith(prefix)) == count, '%d "%s"' % (count, prefix))
    for kind, count in {'feat(': 5, 'refactor(': 9, 'fix(': 4}.items():
        expect(sum(1 for s in subjects if s.startswith(kind) and '):' in s) == count, '%d "%s"' % (count, kind))
    expect(sum(1 for s in subjects if s.startswith('Merge pull request #')) == 25, '25 pull requests')
    expect(sum(1 for s in subjects if s.startswith("Merge branch '")) == 5, '5 branch merges')
    expect(sum(1 for s in subjects if s[:1].islower()) == 263, '263 lower-case starts (%d)' %
           sum(1 for s in subjects if s[:1].islower()))
    lengths = [len(s) for s in subjects]
    expect(min(lengths) == 1 and lengths[193] == 1 and max(lengths) == 148, 'lengths 1 to 148')
    expect(statistics.median(lengths) == 50, 'median length 50 (%s)' % statistics.median(lengths))
    expect(sum(1 for s in subjects if any(ord(ch) > 127 for ch in s)) == 6, 'six non-ASCII subjects')
    expect(all('\t' not in s and '\n' not in s and '\\' not in s for s in subjects), 'one-line subjects')
    expect(len(set(subjects[r] for r in PR_MERGES)) == 25, 'distinct pull requests')

    expect(all(ages[r] <= ages[r + 1] or r + 1 in (44, 104, 133, 267) for r in range(ROWS - 1)),
           'dates never newer down the list but at four rows')
    expect(all(0 <= a % 24 <= 23 for a in ages), 'hours 0 to 23')
    all_refs = [x for r in refs for x in r]
    expect(len(all_refs) == 58 and sum(1 for r in refs if r) == 45, '58 refs on 45 rows')
    expect(sum(1 for x in all_refs if x[0] == 'local') == 13, '13 local branches')
    expect(sum(1 for x in all_refs if x[0] == 'remote') == 25, '25 remote branches')
    expect(sum(1 for x in all_refs if x[0] == 'tag') == 20, '20 tags')
    expect(sum(1 for r in range(ROWS) if combination_of(r) == 1) == 267, '267 rows of the first author')
    return problems


def main():
    rng = random.Random(20241214)
    hashes = []
    for row in range(ROWS):
        hashes.append(hashlib.sha1(('pelmo_app_full row %d' % row).encode()).hexdigest())
    assert len(set(hashes)) == ROWS

    # The pull requests: 27 down to 1, two numbers missing, one out of order.
    numbers = [n for n in range(27, 0, -1) if n not in (20, 6)]
    numbers[9], numbers[10] = numbers[10], numbers[9]

    ages = make_ages(rng)
    subjects = make_subjects(rng, numbers)
    for _ in range(500):
        made = make_row_statuses(rng)
        if not made:
            continue
        files = assign_files(rng, made[0])
        if files:
            break
    else:
        raise SystemExit('no file assignment met the counts')
    refs = [refs_of(r) for r in range(ROWS)]

    problems = check(subjects, ages, files, refs)
    if problems:
        for p in problems:
            print('make-long-history: ' + p, file=sys.stderr)
        raise SystemExit('make-long-history: not written')

    lines = ['# The long sample history of "~/Github/pelmo_app_full": 314 commits of a mobile app kept with',
             '# pull requests. Written by scripts/preview/make-long-history.py; edit that script, not this file.',
             '#',
             '# C  key  parents ("-" for a root)  age (days,hours)  subject  body',
             '# A  name  e-mail  age ("now": the moment the list is built)',
             '# R  local|remote|tag  name  [current]',
             '# F  M|A|D  path (the rest of the line)']
    for row in range(ROWS):
        ps = ' '.join(hashes[p] for p in parents_of(row)) or '-'
        days, hrs = divmod(ages[row], 24)
        lines.append('')
        lines.append('\t'.join(['C', hashes[row], ps, '%d,%d' % (days, hrs), subjects[row]]))
        name, mail = COMBINATIONS[combination_of(row)]
        lines.append('\t'.join(['A', name, mail, 'now']))
        for kind, ref, current in refs[row]:
            lines.append('\t'.join(['R', kind, ref] + (['current'] if current else [])))
        for status, path in files.get(row, []):
            lines.append('\t'.join(['F', status, path]))
    with open(OUT, 'w', encoding='utf-8') as out:
        out.write('\n'.join(lines) + '\n')
    print('make-long-history: wrote ' + os.path.normpath(OUT))


if __name__ == '__main__':
    main()
