"""The gridlex module against the lexpak program: files written by the module are the files
lexpak writes, and reading gives the words lexpak unpacks, with the queries as --match and
--anagram have them."""

import os
import re
import subprocess

import pytest

import gridlex

LEXPAK = os.environ["LEXPAK"]
WORDS = ["crane", "CRATE", "crate", "brave", "zebra", "éclat", "crane", "trace", "react", "cater"]


def lexpak(folder, *arguments):
    subprocess.run([LEXPAK, *arguments, "--quiet"], cwd=folder, check=True)


@pytest.mark.parametrize("sort", [False, True])
def test_writes_the_file_lexpak_writes_and_reads_what_it_unpacks(tmp_path, sort):
    (tmp_path / "list.txt").write_text("".join(word + "\n" for word in WORDS), encoding="utf-8")
    written = gridlex.write(str(tmp_path / "W5"), WORDS, sort=sort)
    lexpak(tmp_path, "list.txt", "P5", *(["--sort"] if sort else []))
    assert (tmp_path / "W5").read_bytes() == (tmp_path / "P5").read_bytes()
    assert written == (8 if sort else 9)
    lexpak(tmp_path, "P5", "back.txt", "/", "--lf", "--utf8")
    assert list(gridlex.read(str(tmp_path / "W5"))) == (tmp_path / "back.txt").read_text(encoding="utf-8").split()


def test_reads_with_the_filter_and_the_queries(tmp_path):
    gridlex.write(str(tmp_path / "words5"), WORDS, sort=True)
    path = str(tmp_path / "words5")
    every = list(gridlex.read(path))
    assert every == sorted({word.upper() for word in WORDS if word != "éclat"}) + ["ÉCLAT"]
    assert list(gridlex.read(path, filter="c")) == [w for w in every if w.startswith("C")]
    pattern = re.compile(r".RA.*")
    assert list(gridlex.read(path, match="?RA*")) == [w for w in every if pattern.fullmatch(w)]
    assert list(gridlex.read(path, anagram="acter")) == [w for w in every if sorted(w) == sorted("ACTER")]
    assert list(gridlex.read(path, match="T*", anagram="?cter")) == ["TRACE"]
    assert list(gridlex.read(path, filter="é")) == ["ÉCLAT"]


def test_reads_many_words_in_batches(tmp_path):
    words = ["w%07d" % i for i in range(200_000)]
    assert gridlex.write(str(tmp_path / "many"), words, length=8) == len(words)
    assert list(gridlex.read(str(tmp_path / "many"), length=8)) == [w.upper() for w in words]


def test_errors_carry_their_code_and_cause(tmp_path):
    with pytest.raises(gridlex.Error) as missing:
        gridlex.read(str(tmp_path / "missing5"))
    assert missing.value.code == 3
    assert missing.value.cause == "no such file or directory"
    with pytest.raises(gridlex.Error) as length:
        gridlex.write(str(tmp_path / "W5"), ["four"])
    assert length.value.code == 7
    assert not (tmp_path / "W5").exists()
    assert os.listdir(tmp_path) == []
    with pytest.raises(gridlex.Error) as pattern:
        gridlex.read(str(tmp_path / "W5"), match="AB[")
    assert pattern.value.code == 9
    with pytest.raises(gridlex.Error) as no_length:
        gridlex.write(str(tmp_path / "nodigits"), ["crane"])
    assert no_length.value.code == 2


def test_packs_a_list_as_lexpak_does(tmp_path, monkeypatch):
    (tmp_path / "mine.txt").write_text("badword;0\nnewword;60\nretry;10\nretry;80\n")
    (tmp_path / "base.txt").write_text("badword;60\nnewword;20\nzebra;70\n")
    monkeypatch.chdir(tmp_path)
    report = gridlex.pack("mine.txt", "lib", lengths=range(5, 9), add=["base.txt"], letters=True, min_score=50)
    lexpak(tmp_path, "mine.txt", "cli", "--lengths=5-8", "--add=base.txt", "--letters", "--min-score=50")
    for n in range(5, 9):
        assert (tmp_path / f"lib{n}").read_bytes() == (tmp_path / f"cli{n}").read_bytes()
    assert report["lines read"] == 7
    assert report["kept"] == 3
    assert report["given by an earlier list"] == 1
    assert [o["name"] for o in report["outputs"]] == ["lib5", "lib6", "lib7", "lib8"]
    assert [o["words"] for o in report["outputs"]] == [2, 0, 1, 0]
    assert any("no word of the list was kept" in w for w in report["warnings"])
    with pytest.raises(gridlex.Error) as failed:
        gridlex.pack("mine.txt", "w5", add=["gone.txt"])
    assert failed.value.code == 3
    assert failed.value.cause == "gone.txt: no such file or directory"
