#!/usr/bin/env python3
"""Seed corpora for the fuzzers, from the shipped content and the test fixtures.

usage: make_corpus.py OUT_DIR
Writes OUT_DIR/content/* (one mode byte, then a file; see fuzz/targets.hpp) and
OUT_DIR/script/* (headless scripts).
"""
import hashlib
import json
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent


def put(out: pathlib.Path, data: bytes) -> None:
    out.mkdir(parents=True, exist_ok=True)
    (out / hashlib.sha1(data).hexdigest()).write_bytes(data)


def shapes(node):
    if isinstance(node, dict):
        if isinstance(node.get("shape"), dict):
            yield node["shape"]
        for v in node.values():
            yield from shapes(v)
    elif isinstance(node, list):
        for v in node:
            yield from shapes(v)


def content_seeds(out: pathlib.Path) -> None:
    roots = [ROOT / "content"] + sorted((ROOT / "tests").glob("**/fixtures/*"))
    for root in roots:
        if not root.is_dir():
            continue
        for f in sorted(root.glob("**/*.json")):
            rel = f.relative_to(root).parts
            data = f.read_bytes()
            mode = {"scenes": b"S", "sprites": b"s", "sounds": b"a"}.get(rel[0], b"T")
            put(out, mode + data)
            try:
                doc = json.loads(data)
            except ValueError:
                continue
            for s in shapes(doc):
                put(out, b"H" + json.dumps(s).encode())


SCRIPT_SEEDS = [
    '{"do":"press","target":"Canvas/MenuPanel/Play"}\n{"do":"dump"}\n',
    '{"at":0.5,"do":"tap","world":[0,-3.5]}\n{"do":"tap","target":"board:Pins/Pin2"}\n',
    '{"do":"hold","world":[1,2],"frames":3}\n{"do":"key","key":"Escape"}\n\n{"do":"key","key":"Space"}\n',
    '{"do":"call","target":"GameManager","op":"Restart","arg":-4}\n{"do":"time_scale","value":0.25}\n',
    '{"do":"pause_app"}\n{"do":"resume_app"}\n{"do":"ad","action":"earn"}\n{"do":"ad","action":"fail_load"}\n',
    '{"do":"dump","components":["GameManager"],"objects":["Canvas"]}\n',
    '{"do":"wait_for","type":"board","name":"create","timeout":2.5}\n{"do":"quit"}\n',
]


def script_seeds(out: pathlib.Path) -> None:
    for s in SCRIPT_SEEDS:
        put(out, s.encode())
    for f in sorted(ROOT.glob("tests/**/*.jsonl")):
        put(out, f.read_bytes())


if __name__ == "__main__":
    base = pathlib.Path(sys.argv[1])
    content_seeds(base / "content")
    script_seeds(base / "script")
