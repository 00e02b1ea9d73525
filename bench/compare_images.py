#!/usr/bin/env python3
"""Checks that a change to the compiler leaves its output alone: compiles the
examples, the benchmark programs, a set of language snippets (some with
errors) and the programs of the fuzz corpora on every device kind the module
accepts, and records, per compile, a digest of the image and the report, or
the text of the exception. Run it once before a change with `save`, after it
with `check`:

    PYTHONPATH=build/python /usr/bin/python3 bench/compare_images.py save /tmp/images.json
    PYTHONPATH=build/python /usr/bin/python3 bench/compare_images.py check /tmp/images.json

`check` prints every compile whose outcome differs and exits non-zero when
there is one. It compares the compiles the saved file holds, so a file saved
when the set was smaller still serves; compiles it lacks are only counted.
"""
import hashlib
import json
import pathlib
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import ordo_programs  # noqa: E402

import _ordo_compiler  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parent.parent

# Case label -> (device type, keyword arguments). One entry per device kind,
# plus LUNDEC without a sequencer, which the module refuses.
DEVICES = {
    "MELKA": ("MELKA", {}),
    "VESKA8": ("VESKA8", {"samplerate": 2.4e9}),
    "MELKD": ("MELKD", {}),
    "LUNDEA4": ("LUNDEA4", {}),
    "LUNDEB4": ("LUNDEB4", {}),
    "LUNDEC": ("LUNDEC", {}),
    "LUNDEC SG": ("LUNDEC", {"sequencer": "sg"}),
}

# Programs the fuzzers start from, many of them with errors: language
# samples, and programs collected while fuzzing whose first byte picked the
# device and which may play the wave files below.
PROGRAM_CORPUS = "fuzz/program-corpus"
CORPORA = ("fuzz/corpus", PROGRAM_CORPUS)

# The wave folder the program fuzzer compiles with, written the same way.
WAVE_FOLDER = pathlib.Path(tempfile.gettempdir()) / "compare_images_waves"
# Two files of one name in a folder of their own, so that the other programs
# see the same waves as ever.
DUPLICATE_WAVE_FOLDER = pathlib.Path(tempfile.gettempdir()) / "compare_images_duplicate_waves"


def write_wave_folder():
    WAVE_FOLDER.mkdir(exist_ok=True)
    pairs = "% Time (s), Value\n" + "".join(f"{i}e-9,{'0.5' if i % 2 else '-0.5'}\n" for i in range(32))
    columns = "% Time (s);ch1;ch2\n" + "".join(f"{i}e-9;0.1;-0.1\n" for i in range(32))
    files = {
        "csv_plain.csv": "0.5, -0.5\n-0.25, 0.25\n" * 16,
        "csv_lines.csv": "% a line per channel\n" + "0.5," * 31 + "0.5\n" + "-1," * 31 + "1\n",
        "csv_pairs.csv": pairs,
        "csv_columns.csv": columns,
        "csv_one.csv": "".join(f"{(i + 1) / 64}\n" for i in range(32)),
        "csv_short.csv": "0.5\n0.25\n0.125\n",
    }
    for name, text in files.items():
        (WAVE_FOLDER / name).write_text(text)
    (WAVE_FOLDER / "raw_marker.wave").write_bytes(b"".join(b"\xFD\x7F" if i % 2 else b"\x02\x80" for i in range(32)))
    DUPLICATE_WAVE_FOLDER.mkdir(exist_ok=True)
    (DUPLICATE_WAVE_FOLDER / "sub").mkdir(exist_ok=True)
    (DUPLICATE_WAVE_FOLDER / "dup.csv").write_text("0.5\n0.25\n" * 16)
    (DUPLICATE_WAVE_FOLDER / "sub" / "dup.csv").write_text("-0.5\n0.75\n" * 16)


SNIPPETS = {
    "operators": """var a = 5;
var b = a * 3 + 7;
const c = 2.5 * 4 - 1 / 3;
cvar k = c % 3;
b = (a << 2) | (b >> 1) & 255;
b -= a; b *= 3; b += k; b |= 8; b &= 0xff; b <<= 1; b >>= 2;
var t = a > b && b != 3 || !(a <= 2);
var u = a < 4 ? b : a;
var v = ~a + -b;
a++; --b; ++a; b--;
const s = 0b1011 + 0x1F + 007 + 1e3 + .5 + 5.;
string name = "text";
""",
    "control": """var i = 0;
var sum = 0;
while (i < 10) { sum += i; i++; if (sum > 20) { sum = 0; } }
do { sum -= 1; } while (sum > 3);
repeat (4) { sum += 2; }
for (var j = 0; j < 3; j++) { sum = sum + j; }
switch (sum) { case 1: sum = 2; case 2: { sum = 3; } default: sum = 4; }
const sel = 2;
switch (sel) { case 1: sum = 5; case 2: sum = 6; }
for (cvar k = 0; k < 3; k++) { if (k == 1) { sum += k; } else { sum -= k; } }
""",
    "functions": """var twice(var x) { return x * 2; }
const half(const x) { return x / 2; }
void nothing() { }
var r = twice(3);
var q = twice(r) + half(8);
nothing();
""",
    "main": """var g = 1;
void main() {
  var h = g + 1;
  if (h > 1) { h = 0; }
}
""",
    "syntax-error": "var x = 1;\nvar y = ;\n",
    "syntax-expecting": "var a;\na.b;\n",
    "unknown-name": "var y = 1;\ny = z;\n",
    "redefined": "var x = 1;\nvar x = 2;\n",
    "scanner-error": "var x = 1 # 2;\n",
    "open-block": "if (1) {\n var x = 2;\n",
    "warnings": "var a = 1;\n;\nvar b = a;\nb = b + 3000000000;\n",
    "builtins": "const a = sqrt(16) + pow(2, 3) + round(2.5);\nvar t = a + log2(8);\ninfo(\"value\");\n",
    "builtin-errors": "var t = acos(1.0001);\nvar u = pow(2);\nplayWave(\"w\");\n",
    "waves-and-waits": "wave w = gauss(64, 32, 8);\nwave z = zeros(32);\nconst len = 16;\nwait(len);\nsetTrigger(1);\nwaitTrigger(1, 1);\nvar t = now();\n",
    "type-error": "var a = 1;\nconst c = 3 + a;\nwhile (a) { break; }\n",
    "unbound-values-uncalled": "wave w = ones(64);\nvoid f(const p) {\n  wave t = ones(p);\n  cvar c = sqrt(p) + 1;\n"
                               "  playWave(t);\n  wait(c);\n  setUserReg(1, sqrt(p));\n  playWave(join(t, w) + w);\n}\n"
                               "wave g(const n) { return ones(n) + rect(n, 0.5); }\n"
                               "const h(const n) { return sqrt(n) * 2; }\n"
                               "void k(const n) {\n  for (cvar i = 0; i < 2; i++) { playWave(g(n)); }\n"
                               "  repeat (2) { wait(h(n)); }\n"
                               "  if (n > 1) { playWave(sine(n, 1, 0, 2)); } else { playWave(gauss(n, 1, 32, 8)); }\n}\n"
                               "void m(const n) { k(n); f(max(n, 2)); }\nwait(1);\n",
    "unbound-values-called": "wave w = ones(64);\nvoid f(const p) {\n  wave t = ones(p);\n  cvar c = sqrt(p) + 1;\n"
                             "  playWave(t);\n  wait(c);\n  setUserReg(1, sqrt(p));\n  playWave(join(t, w) + w);\n}\n"
                             "wave g(const n) { return ones(n) + rect(n, 0.5); }\n"
                             "const h(const n) { return sqrt(n) * 2; }\n"
                             "void k(const n) {\n  for (cvar i = 0; i < 2; i++) { playWave(g(n)); }\n"
                             "  repeat (2) { wait(h(n)); }\n"
                             "  if (n > 1) { playWave(sine(n, 1, 0, 2)); } else { playWave(gauss(n, 1, 32, 8)); }\n}\n"
                             "void m(const n) { k(n); f(max(n, 2)); }\nm(64);\nf(32);\n",
    "unbound-shapes-uncalled": "wave w = ones(64);\nvoid f(const p) {\n  playWave(ones(p));\n}\n"
                               "void g(const p) {\n  setUserReg(1, 2, sqrt(p));\n  nosuchfn(sqrt(p));\n}\n"
                               "void h(const n) {\n  wave t = ones(n);\n  wait(t);\n  cvar c = ones(n) + 1;\n}\n"
                               "const r(const n) {\n  return ones(n);\n}\n"
                               "void s(const p) {\n  playWave(sine(p));\n  playWave(ones(p, 2));\n"
                               "  playWave(gauss(p, \"a\", 3, 4));\n  var x = pow(p, 2, 3);\n}\n"
                               "void q(const p) {\n  if (p) { wait(r(p)); } else { repeat (2) { setUserReg(1, 2, sqrt(p)); } }\n}\n"
                               "wait(1);\n",
}

# The bodies and the forms of the switch-declaration snippets below.
SWITCH_DECLARATION_BODIES = {
    "uses": """switch (1) {
  case 0:
    wave a = zeros(64);
    wave b = "csv_one";
    wave c = "raw_marker";
    wave d;
    var v = 1;
    cvar k = 2;
  case 1:
    playWave(a);
    b[0] = 0.5;
    cvar y = c[0];
    playWave(join(d, ones(16)));
    assignWaveIndex(a, 5);
    playAuxWave(b);
    wait(k);
  default:
    playWave(scale(c, 0.5));
    d[1] = 0.25;
    setUserReg(0, v);
}
""",
    "selected-and-nested": """switch (0) {
  case 0:
    wave s = ones(32);
    playWave(s);
  case 1:
    playWave(s);
}
switch (1) {
  case 0:
    wave t = sine(32, 1, 0, 1);
  case 1:
    t = ones(48);
    wave u = t;
    playWave(u);
}
switch (1) {
  case 0:
    wait(1);
  case 1:
    switch (2) {
      case 1:
        wave n = "csv_one";
      default:
        playWave(n);
        n[0] = 0.5;
    }
}
""",
}
SWITCH_DECLARATION_FORMS = {
    "inline": "{}",
    "called": "void f() {{\n{}}}\nf();\n",
    "uncalled": "void f() {{\n{}}}\nwait(1);\n",
    "loop": "for (cvar i = 0; i < 2; i++) {{\n{}}}\n",
    "repeat": "repeat (2) {{\n{}}}\n",
}

# Snippets compiled with every file of the wave folder: file waves first
# played inside passes whose effects are not kept, helpers that store to
# names outside them, and calls made inside such passes.
WAVE_SNIPPETS = {
    "file-wave-in-repeat": 'repeat (4) { playWave("csv_one"); }\nrepeat (2) { playWave("csv_short"); }\n'
                           'repeat (3) { playWave("csv_pairs"); }\n',
    "file-wave-in-branches": 'if (1) { playWave("csv_plain"); } else { playWave("csv_plain"); }\n'
                             'if (0) { playWave("csv_lines"); } else { playWave("csv_lines"); }\n',
    "file-wave-in-cases": 'switch (1) {\n  case 0: playWave("csv_columns");\n  case 1: playWave("csv_columns");\n}\n',
    "file-wave-in-function": 'void f() { playWave("csv_one"); }\nf();\n'
                             'wave w = "csv_lines";\nvoid g() { playWave(w); }\ng();\n'
                             'void h() { playWave("raw_marker"); }\nh();\n',
    "file-wave-written-out": 'playWave("csv_one");\nplayWave("csv_short");\nplayWave("csv_pairs");\n'
                             'playWave("csv_plain");\nplayWave("csv_lines");\nplayWave("csv_columns");\n',
    "helper-stores-loop-counter": "cvar i;\nvoid f() {\n  for (i = 0; i < 3; i++) { wait(1); }\n}\nf();\n",
    "helper-stores-cvar": "cvar g = 1;\nvoid f() {\n  g = 5;\n  wait(100 / (g - 1));\n}\nf();\n",
    "helper-stores-string": 'string s = "a";\nvoid f() {\n  s = "v=%1%";\n  info(s, 1);\n}\nf();\n',
    "helper-stores-index": "wave w = ones(32);\ncvar k = 100;\nvoid f() {\n  k = 2;\n  w[k] = 0.5;\n}\nf();\n"
                           "playWave(w);\n",
    "call-in-passes": "cvar k = 10;\nstring s = \"abc\";\nwave w = ones(32);\nwave z = zeros(32);\n"
                      "void f() { k = k + 1; s = \"xyz\"; w = z; }\n"
                      "switch (1) { case 0: f(); case 1: wait(1); }\n"
                      "for (cvar i = 0; i < 1; i++) { if (0) { f(); } else { wait(1); } }\n"
                      "void h(const c) { if (c) { f(); } else { wait(1); } }\nh(0);\n"
                      "setUserReg(1, k);\ninfo(s);\nplayWave(w);\n",
    "call-in-trial": "cvar k = 100;\nconst g() {\n  k = k + 1;\n  return 1;\n}\n"
                     "do { wait(1); } while (g() < 0);\nrepeat (3) { g(); }\nsetUserReg(0, k);\n",
    "call-in-repeat": "wave w = zeros(32);\nvoid f() { w[0] = w[0] + 0.25; }\nrepeat (3) { f(); }\nplayWave(w);\n",
    "run-time-do-while-call": "var more() {\n  playWave(sine(64, 1, 0, 2));\n  return getUserReg(0);\n}\n"
                              "do {\n  playWave(ones(32));\n} while (more());\n",
    "store-in-call-in-run-time-loop": "cvar g = 0;\nvoid f() { g += 1; }\nvar r = getUserReg(0);\n"
                                      "while (r) {\n  f();\n  r -= 1;\n}\n",
    "unbound-play-lists-uncalled": 'wave w = ones(64);\nwave n = "csv_pairs";\nwave r = "raw_marker";\n'
                                   'void f(wave x) {\n  playWave(x, w);\n  playWave(w, x);\n  playWave(1, x, 2, "csv_one");\n'
                                   '}\nvoid a(wave x) {\n  assignWaveIndex(x, n, 5);\n}\n'
                                   'void g(wave x) {\n  for (cvar i = 0; i < 2; i++) { f(x); }\n'
                                   '  if (1) { playWave(x, ones(32)); } else { repeat (2) { playWave(r, x); } }\n}\nwait(1);\n',
    "unbound-play-lists-called": 'wave w = ones(64);\nwave n = "csv_pairs";\nwave r = "raw_marker";\n'
                                 'void f(wave x) {\n  playWave(x, w);\n  playWave(w, x);\n  playWave(1, x, 2, "csv_one");\n'
                                 '}\nvoid a(wave x) {\n  assignWaveIndex(x, n, 5);\n}\n'
                                 'void g(wave x) {\n  for (cvar i = 0; i < 2; i++) { f(x); }\n'
                                 '  if (1) { playWave(x, ones(32)); } else { repeat (2) { playWave(r, x); } }\n}\n'
                                 'g(w);\ng(n);\ng(r);\na(r);\n',
    "unbound-aux-plays-uncalled": 'wave w = ones(64);\nwave r = "raw_marker";\n'
                                  'void f(wave x) {\n  playAuxWave(x, r);\n  playAuxWave(w, x, "csv_one");\n'
                                  '  playWaveIndexed(x, w, 0, 32);\n  playDIOWave(x, w, 2);\n}\nwait(1);\n',
    "unbound-aux-plays-called": 'wave w = ones(64);\nwave r = "raw_marker";\n'
                                'void f(wave x) {\n  playAuxWave(x, r);\n  playAuxWave(w, x, "csv_one");\n'
                                '  playWaveIndexed(x, w, 0, 32);\n  playDIOWave(x, w, 2);\n}\nf(w);\nf(r);\n',
    "unbound-triggered-plays-uncalled": 'wave w = ones(128);\nwave n = "csv_pairs";\n'
                                        'void f(wave x) {\n  prefetch(x, "csv_one");\n  setWaveDIO(1, x, n);\n'
                                        '  playWaveDigTrigger(1, w, x);\n}\nwait(1);\n',
    "unbound-triggered-plays-called": 'wave w = ones(128);\nwave n = "csv_pairs";\n'
                                      'void f(wave x) {\n  prefetch(x, "csv_one");\n  setWaveDIO(1, x, n);\n'
                                      '  playWaveDigTrigger(1, w, x);\n}\nf(w);\nf(n);\n',
    "unbound-play-list-errors-uncalled": 'wave w = ones(64);\nvoid f(wave x) {\n  playWave(x, "nosuch");\n}\n'
                                         'void g(wave x) {\n  playWave(x, x, x);\n  playAuxWave(x, w, w, w, w);\n}\n'
                                         'void h(wave x) {\n  assignWaveIndex(x, x, x, 5);\n  playAuxWave(x, 1);\n'
                                         '  playDIOWave(x);\n}\n'
                                         'void k(wave x) {\n  playWaveIndexed(x, "nosuch", 0, 32);\n'
                                         '  assignWaveIndex(x, "nosuch", 5);\n  prefetch(x, "nosuch");\n'
                                         '  setWaveDIO(1, x, "nosuch");\n  playWaveDigTrigger(1, x, "nosuch");\n}\nwait(1);\n',
    # Waves of every source made in every kind of pass, wherever it stands;
    # the pass's end takes them out of the table again.
    "waves-made-in-passes": "wave keep = ones(32);\n"
                            "void make(cvar n) {\n  wave g = sine(32, 1, n, 1);\n  wave c = \"csv_one\";\n"
                            "  wave r = \"raw_marker\";\n  playWave(g);\n  playWave(c);\n  playWave(r);\n"
                            "  playWave(\"csv_short\");\n}\n"
                            "void uncalled() { make(9); }\nvoid outer(cvar n) { make(n); make(n + 1); }\n"
                            "if (0) { make(1); } else { wait(1); }\nif (1) { make(2); } else { make(3); }\n"
                            "switch (1) { case 0: outer(4); case 1: wait(2); }\n"
                            "for (cvar i = 0; i < 2; i++) { if (i == 5) { make(i); } else { wait(3); } }\n"
                            "repeat (2) { make(6); }\ncvar q = 1 ? 2 : outer(7);\n"
                            "if (0) { for (cvar j = 0; j < 3; j++) { wave x = sine(32, 1, j, 1); } }\n"
                            "playWave(keep);\n",
    # Waves made on one line in passes for different calls: a call passes by
    # the names passes gave others and finds its own again, in a pass and
    # outside, and takes a second when its own lies behind the counter.
    "names-given-in-passes": "void f(const k) {\n  wave t = sine(32, 1, k, 1);\n  playWave(t);\n}\n"
                             "if (0) { f(1); } else { wait(1); }\nif (0) { f(2); } else { wait(1); }\n"
                             "if (0) { f(3); } else { wait(1); }\nif (0) { f(2); } else { wait(1); }\n"
                             "switch (1) { case 0: f(3); case 1: wait(2); }\nvoid g() { f(2); f(4); }\n"
                             "f(2);\nplayWave(ones(32));\nif (0) { f(1); } else { wait(1); }\n"
                             "for (cvar i = 0; i < 3; i++) { if (i == 1) { f(i); } else { f(i + 5); } }\n"
                             "f(1);\nf(4);\n",
    # Names, indices, samples, shared waves and claims changed in passes.
    "wave-changes-in-passes": "wave a = sine(32, 1, 0, 1);\nwave b = sine(32, 1, 0, 1);\n"
                              "wave c = \"csv_lines\";\n"
                              "void idx(cvar n) { assignWaveIndex(ones(32), n, \"renamed\"); }\n"
                              "void store() { a[1] = 0.25; b = a; }\ncvar marked() { idx(8); return 1; }\n"
                              "void uncalled() { idx(4); store(); }\n"
                              "if (0) { idx(5); store(); } else { wait(1); }\n"
                              "switch (1) { case 0: idx(6); store(); case 1: wait(2); }\n"
                              "for (cvar i = 0; i < 2; i++) { if (i == 7) { store(); } }\n"
                              "repeat (2) { a[2] = 0.5; }\n"
                              "cvar t = 0 && marked();\n"
                              "idx(3);\nb[0] = 0.5;\nplayWave(a);\nplayWave(b);\nplayWave(c);\n",
    "claims-in-passes": "wave a = sine(32, 1, 0, 1);\nvoid dio() { setWaveDIO(0, 1, a); waitDIOTrigger(); }\n"
                        "void uncalled() { dio(); }\nif (0) { dio(); } else { wait(1); }\n"
                        "switch (1) { case 0: dio(); case 1: wait(2); }\n"
                        "repeat (2) { randomUniform(32); }\nif (0) { playWave(randomUniform(32)); }\n"
                        "dio();\nplayWave(a);\nplayWave(randomUniform(32));\n",
    # A store to one of several equal waves copies it: inline, in functions
    # called, uncalled and nested, in loops and both branches, from
    # generated waves and waves made of file waves; a repeat body may not
    # store to a wave.
    "stores-copy-shared-waves": "wave a = sine(64, 1, 0, 2);\nwave b = sine(64, 1, 0, 2);\nb[0] = 0.5;\n"
                                "playWave(a);\nplayWave(b);\n"
                                "void f() { wave c = sine(64, 1, 0, 2); c[1] = 0.25; playWave(c); }\nf();\n"
                                "void unused() { wave d = sine(64, 1, 0, 2); d[2] = 0.125; playWave(d); }\n"
                                "void outer() { f(); }\nouter();\n"
                                "for (cvar i = 0; i < 2; i++) { wave e = sine(64, 1, 0, 2); e[i] = 0.75; playWave(e); }\n"
                                "if (1) { wave h = sine(64, 1, 0, 2); h[4] = 0.3; playWave(h); }\n"
                                "else { wave k = sine(64, 1, 0, 2); k[4] = 0.3; playWave(k); }\n"
                                "if (0) { wave h = sine(64, 1, 0, 2); h[5] = 0.3; playWave(h); }\n"
                                "else { wave k = sine(64, 1, 0, 2); k[5] = 0.3; playWave(k); }\n"
                                'wave m = join("csv_one", ones(16));\nwave m2 = join("csv_one", ones(16));\n'
                                "m2[0] = 0.5;\nplayWave(m);\nplayWave(m2);\n"
                                'wave r = scale("raw_marker", 0.5);\nwave r2 = scale("raw_marker", 0.5);\n'
                                "r2[1] = 0.1;\nplayWave(r);\nplayWave(r2);\n",
    # Passes whose effects are not kept make waves that their ends take back.
    "passes-make-waves": "if (0) { for (cvar i = 0; i < 50; i++) { wave x = sine(32, 1, i, 1); } } else { wait(1); }\n"
                         "void g() { for (cvar i = 0; i < 20; i++) { wave y = sine(32, 1, i, 2); playWave(y); } }\n"
                         "repeat (2) { playWave(sine(32, 1, 0, 3)); }\n"
                         'if (0) { playWave(join("csv_one", sine(32, 1, 0, 4))); } else { wait(2); }\n'
                         "wave v = sine(32, 1, 3, 1);\nplayWave(v);\n",
    # Short bodies unrolled into lists of several runs of records.
    "long-record-runs": "var n = 0;\nfor (cvar i = 0; i < 1300; i++) { n += i; setUserReg(i % 16, n); }\n"
                        "void f() { for (cvar i = 0; i < 300; i++) { playWave(ones(32)); setUserReg(1, i); } }\nf();\n"
                        "repeat (3) { for (cvar i = 0; i < 300; i++) { n -= i; } }\n",
    # Elements of file waves read and stored before anything plays the file,
    # next to a generated wave and a wave named by a string.
    "file-wave-elements": 'wave a = "csv_one";\na[0] = 0.25;\nplayWave(a);\n'
                          'wave b = "csv_plain";\nb[1] = -0.5;\nplayWave(b);\n'
                          'wave c = "csv_short";\nc[2] = 0.75;\ncvar x = c[1];\nwait(x * 40);\nplayWave(c);\n'
                          'wave d = "raw_marker";\nd[3] = 0.5;\nplayWave(d);\n'
                          'wave e = "csv_pairs";\ncvar y = e[5];\nwait(y * 20 + 20);\n'
                          'wave g = sine(64, 1, 0, 2);\ng[1] = 0.5;\nplayWave(g);\n',
    "file-wave-elements-in-functions": 'void f() {\n  wave a = "csv_one";\n  a[0] = 0.25;\n  playWave(a);\n}\nf();\n'
                                       'void g(wave x) {\n  x[1] = 0.5;\n  playWave(x);\n}\nwave l = "csv_lines";\ng(l);\n'
                                       'void unused() {\n  wave q = "csv_columns";\n  cvar z = q[5];\n  wait(z * 10 + 5);\n}\n'
                                       'void inner() {\n  wave s = "csv_short";\n  s[0] = 0.5;\n}\n'
                                       'void outer() {\n  inner();\n}\nouter();\nplayWave("csv_short");\n'
                                       'const first(wave x) {\n  return x[0] * 8 + 8;\n}\nwave p = "csv_pairs";\nwait(first(p));\n',
    "file-wave-elements-in-passes": 'if (0) {\n  wave a = "csv_one";\n  a[0] = 0.25;\n  playWave(a);\n} else {\n  wait(1);\n}\n'
                                    'if (1) {\n  wait(1);\n} else {\n  wave b = "csv_plain";\n  cvar x = b[2];\n'
                                    '  wait(x * 10 + 10);\n}\n'
                                    'switch (1) {\n  case 0:\n    wave c = "csv_columns";\n    c[0] = 0.5;\n'
                                    '  case 1:\n    wait(2);\n}\n'
                                    'playWave("csv_one");\nplayWave("csv_plain");\nplayWave("csv_columns");\n',
    "file-wave-elements-in-loops": 'wave a = "csv_one";\nfor (cvar i = 0; i < 4; i++) {\n  a[i] = 0.5;\n}\nplayWave(a);\n'
                                   'wave b = "csv_lines";\nrepeat (2) {\n  wait(b[1] * 10 + 20);\n}\n'
                                   'var r = getUserReg(0);\nif (r) {\n  wave c = "csv_pairs";\n  c[0] = 0.25;\n'
                                   '  playWave(c);\n} else {\n  wave d = "raw_marker";\n  cvar y = d[2];\n'
                                   '  wait(y * 10 + 20);\n}\n',
    # The warnings of waves generated in a pass and of different ones
    # generated afterwards on the same line of a function's body.
    "live-wave-warnings": "void f(const n, const a) {\n  playWave(rect(n, a));\n}\n"
                          "switch (1) {\n  case 0: f(12, 0.5);\n  default: f(12, 0.25);\n}\n"
                          "if (0) {\n  f(10, 0.5);\n} else {\n  f(10, 0.75);\n}\n"
                          "void g(const n) {\n  playWave(ones(n));\n}\n"
                          "switch (1) {\n  case 0: g(12);\n  default: g(12);\n}\n"
                          "repeat (2) {\n  f(8, 0.5);\n}\n"
                          "const h() {\n  playWave(zeros(6));\n  playWave(sine(6, 1, 0, 1));\n  return 1;\n}\n"
                          "cvar k = 0 && h();\nplayWave(zeros(6));\n",
    # A wave set apart by assignWaveIndex after a play built a device wave
    # from it, in each play form (each family of devices takes some), shared
    # and unshared; and a wave made from it by a waveform function.
    **{f"set-apart-device-waves-{form}": "".join(
        f"wave w{k} = ones(32);\nwave u{k} = {other};\n{play.format(w=f'w{k}', u=f'u{k}')}\n"
        f"assignWaveIndex(w{k}, {k + 1});\n{play.format(w=f'w{k}', u=f'u{k}')}\n"
        for k, (other, play) in enumerate((("ones(32)", p) for p in plays), start=0)
    ) for form, plays in (
        ("play", ("playWave({w}, {u});", "playWave(1, {w}, 2, {u});", "playWaveNow({u}, {w});")),
        ("aux-and-indexed", ("playAuxWave({w}, {u});", "playWaveIndexed({w}, {u}, 0, 32);")),
        ("prefetch", ("prefetch({w}, {u});",)),
    )},
    "set-apart-device-waves-unshared": "wave w = ones(32);\nwave u = rect(32, 1);\nplayWave(w, u);\n"
                                       "assignWaveIndex(w, 5);\nplayWave(w, u);\n",
    "set-apart-made-from": "wave s = ones(32);\nwave t = ones(32);\nwave v = scale(s, 0.5);\nassignWaveIndex(s, 9);\n"
                           "wave v2 = scale(s, 0.5);\nplayWave(v);\nplayWave(v2);\nplayWave(t);\n",
    # Waves renamed by an index, names set apart by a store, and stores into
    # waves that others were made from or that a loop makes again: live, in
    # dead branches and cases, called, uncalled and nested functions, loops
    # and repeat bodies, with generated, CSV, raw and named waves.
    "renames-by-index": """wave g = ramp(32, 0, 0.5);
wave c = "csv_one";
assignWaveIndex(g, 1, "gen_one");
assignWaveIndex(c, 2, "file_one");
assignWaveIndex("raw_marker", 3, "raw_one");
wave s1 = ones(32);
wave s2 = ones(32);
assignWaveIndex(s1, 4, "shared_one");
playWave(s2);
playWave("gen_one");
playWave("file_one");
playWave("raw_one");
playWave("shared_one");
""",
    "renames-in-passes": """wave x = sine(32, 1, 0, 2);
wave y = sine(32, 1, 0, 3);
if (0) {
  assignWaveIndex(x, 5, "dead_x");
  playWave("dead_x");
} else {
  assignWaveIndex(y, 6, "live_y");
}
switch (1) {
  case 0:
    assignWaveIndex(x, 7, "case_x");
  case 1:
    assignWaveIndex(x, 8, "chosen_x");
}
void unused() {
  assignWaveIndex(ones(32), 9, "never");
}
void named(const k) {
  wave t = rect(32, 0.25 * k);
  assignWaveIndex(t, 10 + k, "fn_rect");
}
void outer() {
  named(2);
}
outer();
for (cvar i = 0; i < 3; i++) {
  assignWaveIndex(gauss(32, 16, 4 + i), 20 + i);
}
repeat (2) {
  playWave("live_y");
}
playWave("chosen_x");
playWave("fn_rect");
""",
    "renames-onto-used-names": """wave a = ones(32);
wave b = zeros(32);
playWave("csv_short");
assignWaveIndex(a, 1, "csv_short");
playWave("csv_short");
assignWaveIndex(b, 2, "__ones_1_0");
playWave("__ones_1_0");
wave c = ones(32);
playWave(c);
if (0) {
  assignWaveIndex(c, 3, "csv_one");
} else {
  playWave("csv_one");
}
""",
    "set-apart-names": """wave a0 = ones(32);
wave a1 = ones(32);
wave a2 = ones(32);
wave a3 = ones(32);
a1[0] = 0.5;
a3[1] = 0.25;
playWave(a0);
playWave(a1);
wave b = a2;
b[2] = 0.75;
playWave(a2);
playWave(a3);
if (0) {
  a0[0] = 0.125;
  playWave(a0);
} else {
  playWave(a2);
}
switch (1) {
  case 0:
    a2[3] = 0.5;
    playWave(a2);
  default:
    playWave(a0, a1);
}
void g(wave x) {
  x[4] = 0.5;
  playWave(x);
}
void never(wave x) {
  x[5] = 0.5;
}
void h() {
  g(a0);
}
h();
playWave(a0);
for (cvar i = 0; i < 3; i++) {
  wave t = ones(32);
  t[i] = 0.5;
  playWave(t);
}
repeat (2) {
  playWave(a3);
}
wave k = ones(32);
assignWaveIndex(k, 12, "kept_k");
playWave("kept_k");
""",
    "set-apart-file-and-raw": """wave c0 = "csv_one";
wave c1 = "csv_one";
playWave(c0);
c1[0] = 0.5;
playWave(c0, c1);
wave r0 = "raw_marker";
wave r1 = r0;
playWave(r0);
if (0) {
  r1[1] = 0.25;
} else {
  playWave(r1);
}
wave s0 = scale(c0, 0.5);
wave s1 = scale(c0, 0.5);
s1[2] = 0.125;
playWave(s0);
playWave(s1);
""",
    "stores-into-made-from": """wave w = ramp(64, 0, 1);
wave v1 = scale(w, 0.5);
wave v2 = scale(w, 0.25);
if (0) {
  w[3] = 0.5;
  wave v3 = scale(w, 0.5);
  playWave(v3);
} else {
  playWave(v1);
}
switch (1) {
  case 0:
    w[4] = 0.125;
  default:
    playWave(v2);
}
void f() {
  w[5] = 0.25;
  playWave(scale(w, 0.5));
}
void unused() {
  w[6] = 0.75;
  playWave(scale(w, 0.25));
}
wave v4 = scale(w, 0.5);
playWave(v4);
for (cvar i = 0; i < 2; i++) {
  if (0) {
    w[i] = 0.5;
  } else {
    playWave(scale(w, 0.5));
  }
}
repeat (2) {
  playWave(scale(w, 0.25));
}
w[7] = 0.375;
playWave(scale(w, 0.5));
f();
playWave(scale(w, 0.25));
wave c = "csv_one";
playWave(c);
wave vc = scale(c, 2);
if (0) {
  c[0] = 0.5;
} else {
  playWave(scale(c, 2));
}
playWave(vc);
""",
    "blocked-regeneration": """wave w = zeros(64);
if (0) {
  for (cvar i = 0; i < 5; i++) {
    wave t = ones(64);
    t[0] = 0.5;
    playWave(t);
  }
} else {
}
switch (2) {
  case 1:
    for (cvar i = 0; i < 3; i++) {
      wave t = ones(64);
      t[1] = 0.25;
    }
  default:
    playWave(ones(64));
}
void f() {
  for (cvar i = 0; i < 3; i++) {
    wave t = ones(64);
    t[i] = 0.5;
    playWave(t);
  }
}
void unused() {
  for (cvar i = 0; i < 3; i++) {
    wave t = ones(64);
    t[2] = 0.5;
  }
}
f();
for (cvar i = 0; i < 3; i++) {
  wave t = ones(64);
  t[i] = 0.75;
  playWave(t);
}
repeat (2) {
  playWave(ones(32));
}
playWave(w);
playWave(ones(64));
""",
    # Waves, vars and cvars declared in a case a compile-time switch does not
    # select, then played, stored, read, copied and handed on in a later case
    # and the default; a declaring case that is selected; a nested switch;
    # inline, in a function called and uncalled, in a loop and a repeat body.
    **{f"declared-in-unselected-case-{body}-{form}": wrap.format(text)
       for body, text in SWITCH_DECLARATION_BODIES.items()
       for form, wrap in SWITCH_DECLARATION_FORMS.items()},
}


# Snippets compiled with the folder of two files named "dup": a rename by an
# index frees the name for the other file, and a rename onto the name hides it.
DUPLICATE_SNIPPETS = {
    "duplicate-renamed": 'assignWaveIndex("dup", 1, "first_dup");\nplayWave("dup");\nplayWave("first_dup");\n',
    "duplicate-renamed-in-pass": 'if (0) {\n  assignWaveIndex("dup", 1, "dead_dup");\n  playWave("dup");\n} else {\n'
                                 '  wait(1);\n}\nassignWaveIndex("dup", 2, "one_dup");\n'
                                 'assignWaveIndex("dup", 3, "two_dup");\nplayWave("one_dup", "two_dup");\n',
    "renamed-onto-duplicate": 'if (0) {\n  wave h = zeros(32);\n  assignWaveIndex(h, 5, "dup");\n  playWave("dup");\n'
                              '} else {\n  wait(1);\n}\nassignWaveIndex("dup", 6, "first");\nwave g = ones(32);\n'
                              'assignWaveIndex(g, 4, "dup");\nplayWave("dup");\nplayWave("first");\n',
}


def cases():
    for path in sorted((ROOT / "examples").glob("*.ordo")):
        for device in DEVICES:
            yield f"example {path.name} on {device}", path.read_text(), device, {}
    for name, text in SNIPPETS.items():
        for device in DEVICES:
            yield f"snippet {name} on {device}", text, device, {}
    for name, text in WAVE_SNIPPETS.items():
        for device in DEVICES:
            yield f"wave snippet {name} on {device}", text, device, {"wavepath": str(WAVE_FOLDER), "waveforms": None}
    for name, text in DUPLICATE_SNIPPETS.items():
        for device in DEVICES:
            yield (f"duplicate snippet {name} on {device}", text, device,
                   {"wavepath": str(DUPLICATE_WAVE_FOLDER), "waveforms": None})
    for name, lines in (("compile-time", 12_500), ("compile-time", 100_000), ("run-time", 40_000),
                        ("function-heavy", ordo_programs.function_heavy_lines(2_000))):
        yield f"benchmark {name} {lines} on LUNDEB4", ordo_programs.PROGRAMS[name](lines)[0], "LUNDEB4", {}
    yield "benchmark compile-time 2000 on MELKA", ordo_programs.compile_time_heavy(2_000)[0], "MELKA", {}
    for corpus in CORPORA:
        for path in sorted((ROOT / corpus).iterdir()):
            data = path.read_bytes()
            if corpus == PROGRAM_CORPUS:
                data = data[1:]
            text = data.decode("utf-8", errors="replace")
            for device in DEVICES:
                yield f"{corpus} {path.name} on {device}", text, device, {"wavepath": str(WAVE_FOLDER)}


def outcome(text, device, settings):
    devtype, keywords = DEVICES[device]
    try:
        elf, extra = _ordo_compiler.compile_ordo(text, devtype, **keywords, **settings)
    except Exception as error:  # a failing compile is an outcome too
        return {"exception": f"{type(error).__name__}: {error}"}
    return {"image": hashlib.sha256(elf).hexdigest(), "size": len(elf), "extra": extra}


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("save", "check"):
        print(__doc__)
        sys.exit(2)
    mode, path = sys.argv[1], pathlib.Path(sys.argv[2])
    write_wave_folder()
    results = {name: outcome(text, device, settings) for name, text, device, settings in cases()}
    if mode == "save":
        path.write_text(json.dumps(results, indent=1, sort_keys=True))
        print(f"{len(results)} outcomes saved to {path}")
        return
    saved = json.loads(path.read_text())
    differing = [name for name in sorted(saved) if saved[name] != results.get(name)]
    for name in differing:
        print(f"differs: {name}\n  before: {str(saved[name])[:400]}\n  after:  {str(results.get(name))[:400]}")
    print(f"{len(saved) - len(differing)} of {len(saved)} outcomes unchanged")
    unsaved = len(set(results) - set(saved))
    if unsaved:
        print(f"{unsaved} compiles not in {path} (not compared)")
    sys.exit(1 if differing else 0)


if __name__ == "__main__":
    main()
