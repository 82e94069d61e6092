#!/usr/bin/env python3
# Reads an .eml the programs wrote back with Python's email package, a reader
# of its own, and checks it against what they were given:
#   eml_check.py EML_SAMPLE          the file the unit tests' eml_sample writes
#   eml_check.py --received EML...   the files the new Outlook's stand-in got in
#                                    the end-to-end cases routes.*_new_outlook*
import binascii
import subprocess
import sys
import tempfile
from email import policy
from email.parser import BytesParser
from pathlib import Path


def read(data):
    message = BytesParser(policy=policy.default).parsebytes(data)
    # Python decodes every line end to LF: each line decoded on its own tells
    # a line end from a lone LF in a line.
    hard_lines = message.get_body(("plain",)).get_payload().replace("\r\n", "\n").replace("=\n", "").split("\n")
    return {
        "lines longer than 78, with CR or LF, or not ended by CR LF":
            [line for line in data.split(b"\r\n") if len(line) > 78 or b"\r" in line or b"\n" in line] + [data[-2:]],
        "X-Unsent": message["X-Unsent"],
        **{field: [(a.display_name, a.addr_spec) for a in message[field].addresses] for field in ("To", "Cc", "Bcc")},
        "To, groups": [g.display_name for g in message["To"].groups if g.display_name],
        "Subject": message["Subject"],
        "body": b"\r\n".join(binascii.a2b_qp(line) for line in hard_lines),
        "attachments": [(a.get_filename(), a.get_content()) for a in message.iter_attachments()],
        "defects": [part.defects for part in message.walk() if part.defects],
    }


def sample(program):
    order = b"%PDF-1.4\r\n\x00\xff" * 5000  # more than one piece of the writer's reads
    other = bytes(range(256))
    with tempfile.TemporaryDirectory() as folder:
        eml, first, second = (Path(folder) / name for name in ("sample.eml", "order.pdf", "other.bin"))
        first.write_bytes(order)
        second.write_bytes(other)
        subprocess.run([program, eml, first, second], check=True)
        return eml.read_bytes(), {
            "To": [("Jürgen Müller", "jm@example.com"), ("Smith; John", "js@example.com")],
            "To, groups": ["Purchasing Team"],
            "Cc": [("Ann", "ann@example.com")],
            "Bcc": [("", "audit@example.com")],
            "Subject": "Ä" + "x" * 1997 + "€📎",
            "body": "Grüße € 📎\r\nlone\nLF\r\n".encode() + b"y" * 2000 + b"\r\n",
            "attachments": [("order.pdf", order),
                            ("Auftragsbestätigung für Müller & Söhne € 1.234,56 🚚.pdf", other)],
        }


RECEIVED = {
    "To": [("Jürgen Müller", "mueller@example.com"), ("", "sales@example.com")],
    "To, groups": [],
    "Cc": [("Büro", "office@example.com")],
    "Bcc": [("", "archive@example.com")],
    "Subject": "Grüße: 20 € Rabatt",
    "body": "Hallo,\r\n\r\nPreis: 20 €\r\n".encode(),
    "attachments": [("report.pdf", b"%PDF-1.4 figures"), ("Lieferbedingungen ü.txt", b"Lieferung frei Haus.")],
}

if sys.argv[1] == "--received":
    files = [(Path(name).read_bytes(), RECEIVED) for name in sys.argv[2:]]
else:
    files = [sample(sys.argv[1])]
failures = []
for data, wanted in files:
    wanted = {"lines longer than 78, with CR or LF, or not ended by CR LF": [b"\r\n"], "X-Unsent": "1", "defects": [],
              **wanted}
    got = read(data)
    failures += [f"{what}: got {got[what]!r:.300}, wanted {value!r:.300}"
                 for what, value in wanted.items() if got[what] != value]
print("\n".join(failures) or f"ok: Python's email package reads {len(files)} .eml file(s) as written")
sys.exit(1 if failures else 0)
