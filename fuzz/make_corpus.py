#!/usr/bin/env python3
"""Seed corpora for the fuzzers, from the shipped content and the test fixtures.

usage: make_corpus.py OUT_DIR
Writes OUT_DIR/content/* (one mode byte, then a file; see fuzz/targets.hpp) and
OUT_DIR/script/* (headless scripts).
"""
import hashlib
import json
import math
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


def limit_seeds(out: pathlib.Path) -> None:
    """Files at and just past each content limit (docs/content.md), so that mutations reach
    both sides of every count and depth check, and numbers at the edge of float range."""
    def compact(doc):  # the fuzzer reads at most 16 KiB of an input
        return json.dumps(doc, separators=(",", ":")).encode()

    def board(components):
        return {"name": "Board", "components": components}

    def ring(n):
        return [[round(5 * math.cos(6.2832 * i / n), 3), round(5 * math.sin(6.2832 * i / n), 3)] for i in range(n)]

    def nested(depth):
        return '{"name":"n","children":[' * depth + '{"name":"leaf"}' + "]}" * depth

    for depth in (31, 32, 33):  # each level of children is two of the 64 arrays and objects
        put(out, b"T" + nested(depth).encode())
    for n in (512, 513):
        put(out, b"T" + compact({"name": "Wall", "shape": {"kind": "wall", "points": ring(n)}}))
        put(out, b"H" + compact({"kind": "wall", "points": ring(n)}))
        put(out, b"T" + compact(board([{"type": "PolygonCollider2D", "points": ring(n)}])))
    # Sounds of 8193 parts and sprites of 1025 layers are longer than the fuzzer reads; the
    # content limits test has them.
    for balls in (200, 201):
        gm = {"type": "GameManager", "numberOfLevels": 1, "levels": [None, None], "gameBalls": balls}
        put(out, b"T" + compact(board([gm])))
    for count in (1000, 1001):
        put(out, b"T" + compact(board([{"type": "LiquidSpawner", "particleCount": count}])))
    for field, value in (("density", 1e6), ("density", 3.4e38), ("mass", 3.4028234e38), ("mass", 1e39)):
        comp = "CircleCollider2D" if field == "density" else "Rigidbody2D"
        put(out, b"T" + compact(board([{"type": comp, field: value}])))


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
    limit_seeds(base / "content")
    script_seeds(base / "script")
