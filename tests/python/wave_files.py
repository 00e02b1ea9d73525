"""The wave folder that the tests of file waves share: CSV files of one and
two channels, a short one, one of time and value pairs, and a raw wave."""

FILES = {
    "one.csv": "".join(f"{(i + 1) / 64}\n" for i in range(32)),
    "two.csv": "0.5, -0.5\n-0.25, 0.25\n" * 16,
    "short.csv": "0.5\n0.25\n0.125\n",
    "pairs.csv": "% Time (s), Value\n" + "".join(f"{i}e-9,{0.5 if i % 2 else -0.5}\n" for i in range(32)),
}
RAW = b"".join(b"\xFD\x7F" if i % 2 else b"\x02\x80" for i in range(32))


def make_wave_folder(tmp_path_factory):
    folder = tmp_path_factory.mktemp("waves")
    for name, text in FILES.items():
        (folder / name).write_text(text)
    (folder / "raw.wave").write_bytes(RAW)
    return folder
