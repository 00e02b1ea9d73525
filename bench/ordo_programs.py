"""Generated Ordo programs for the timing scripts, each with a line-for-line
Lua twin (the same statements, one Lua line per Ordo line), so that the two
compilers read programs of the same shape and length."""


def _cut(pairs, lines, close_ordo, close_lua):
    """The first lines - 1 line pairs, then one line that closes the blocks
    the cut may have left open."""
    pairs = pairs[:lines - 1]
    depth = sum(ordo.count("{") - ordo.count("}") for ordo, _ in pairs)
    if depth > 0:
        pairs.append(("}" * depth, " ".join(["end"] * depth)))
    else:
        pairs.append((close_ordo, close_lua))
    return pairs


def _join(pairs):
    ordo = "\n".join(ordo for ordo, _ in pairs) + "\n"
    lua = "\n".join(lua for _, lua in pairs) + "\n"
    return ordo, lua


def compile_time_heavy(lines):
    """Constants, compile-time loops and branches, user functions and a few
    run-time statements, repeated in blocks; the run-time part stays small
    enough for the target's program memory. Returns (ordo, lua)."""
    block = [
        ("const c{n} = {n} * 3 + 1;", "c{n} = {n} * 3 + 1"),
        ("cvar d{n} = c{n} % 7;", "d{n} = c{n} % 7"),
        ("if (d{n} > 3) {{", "if d{n} > 3 then"),
        ("  d{n} = d{n} - 3;", "  d{n} = d{n} - 3"),
        ("}} else {{", "else"),
        ("  d{n} = d{n} + 1;", "  d{n} = d{n} + 1"),
        ("}}", "end"),
        # A Lua function declares at most 32767 locals in all, so the twin's
        # loop counts in a global, as the Ordo loop does in a cvar.
        ("for (cvar k{n} = 0; k{n} < 2; k{n}++) {{", "k{n} = 0 while k{n} < 2 do"),
        ("  d{n} += k{n};", "  d{n} = d{n} + k{n} k{n} = k{n} + 1"),
        ("}}", "end"),
        ("const f{n} = scaled(d{n}, 2);", "f{n} = scaled(d{n}, 2)"),
    ]
    pairs = [
        ("const scaled(const value, const factor) {", "function scaled(value, factor)"),
        ("  return value * factor;", "  return value * factor"),
        ("}", "end"),
        ("var total = 0;", "total = 0"),
    ]
    n = 0
    while len(pairs) < lines - 1:
        pairs.extend((ordo.format(n=n), lua.format(n=n)) for ordo, lua in block)
        if n % 500 == 0:
            pairs.append((f"total += {n % 100};", f"total = total + {n % 100}"))
        n += 1
    return _join(_cut(pairs, lines, "total += 1;", "total = total + 1"))


def run_time_heavy(lines):
    """Arithmetic on run-time variables, so that most lines emit sequencer
    instructions; about 0.7 instructions per line keep 40,000 lines inside
    the target's program memory. Returns (ordo, lua)."""
    block = [
        ("  var a{n} = total + {m};", "  local a{n} = total + {m}"),
        ("  a{n} += 3;", "  a{n} = a{n} + 3"),
        ("  total = a{n} & 255;", "  total = a{n} & 255"),
        ("  a{n} -= total;", "  a{n} = a{n} - total"),
    ]
    pairs = [("var total = 0;", "local total = 0")]
    n = 0
    while len(pairs) < lines - 1:
        # A Lua function holds at most 200 locals at once: each block is a scope.
        pairs.append(("{", "do"))
        pairs.extend((ordo.format(n=n, m=n % 97), lua.format(n=n, m=n % 97)) for ordo, lua in block)
        pairs.append(("}", "end"))
        pairs.append((f"// pass {n}", f"-- pass {n}"))
        n += 1
    return _join(_cut(pairs, lines, "total += 1;", "total = total + 1"))


def function_heavy(lines):
    """Four-line user functions in pairs: a compile-time one, and one on a
    run-time variable that calls the one before it; a call of a run-time one
    every 200 pairs. So a definition and a call cost what they cost among
    thousands of functions. Whole functions only: the lines a function would
    cut short add 1 to a variable. Returns (ordo, lua)."""
    pairs = [("var total = 0;", "local total = 0")]
    n = 0
    while True:
        k = n % 13 + 2
        unit = [
            (f"const f{n}(const a, const b) {{", f"function f{n}(a, b)"),
            (f"  const c = a * {k} + b;", f"  local c = a * {k} + b"),
            (f"  return c % {n + 7};", f"  return c % {n + 7}"),
            ("}", "end"),
            (f"void g{n}(var a, const b) {{", f"function g{n}(a, b)"),
            (f"  a += f{n}(b, {k});", f"  a = a + f{n}(b, {k})"),
            (f"  a -= {n};", f"  a = a - {n}"),
            ("}", "end"),
        ]
        if n % 200 == 0:
            unit.append((f"g{n}(total, {k});", f"g{n}(total, {k})"))
        if len(pairs) + len(unit) > lines:
            break
        pairs += unit
        n += 1
    pairs += [("total += 1;", "total = total + 1")] * (lines - len(pairs))
    return _join(pairs)


def function_heavy_lines(functions):
    """The lines function_heavy needs for that many functions (even)."""
    pairs = functions // 2
    return 1 + 8 * pairs + (pairs + 199) // 200


PROGRAMS = {
    "compile-time": compile_time_heavy,
    "run-time": run_time_heavy,
    "function-heavy": function_heavy,
}


def many_waves(played=150, length=16000, kept=1024):
    """Wave arithmetic whose intermediate waves nobody reads again: each of
    the `played` waves is cut to `kept` samples from a sum built of 13
    generated waves of `length` samples (12 from the 51st on), 2,000
    generated waves at the default of 150, and played once. Returns the
    Ordo program alone (it has no Lua twin)."""
    lines = []
    for k in range(played):
        sigma = length / 8 + k
        phase = k / played
        width = 0.2 + k / 1000
        body = (f"add(add(multiply(gauss({length}, {length // 2}, {sigma}), sine({length}, 0.4, {phase}, 3)), "
                f"scale(drag({length}, {length // 2}, {sigma}), 0.1)), "
                f"multiply(cosine({length}, 0.3, {phase}, 5), hann({length}, {width})))")
        if k < 50:
            body = f"scale({body}, 0.9)"
        body = f"cut(add({body}, ramp({length}, 0.0, {-k / 1000})), 0, {kept - 1})"
        lines.append(f"wave p{k} = {body};")
        lines.append(f"playWave(p{k});")
    return "\n".join(lines) + "\n"
