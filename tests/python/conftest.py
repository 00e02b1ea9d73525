import pytest

import _ordo_compiler


@pytest.fixture
def compile_ordo():
    return _ordo_compiler.compile_ordo


@pytest.fixture
def empty_documents(tmp_path, monkeypatch):
    """A home whose documents folder holds no wave folder."""
    monkeypatch.setenv("HOME", str(tmp_path))
    monkeypatch.setenv("XDG_DOCUMENTS_DIR", str(tmp_path / "Documents"))
    monkeypatch.delenv("XDG_CONFIG_HOME", raising=False)
    return tmp_path / "Documents"
