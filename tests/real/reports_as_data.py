#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# peltrax-check's and peltrax-fold's reports as data, for every object given (the real objects
# and the fuzz seeds): each JSON document is valid against share/peltrax's schema and each SARIF
# log against the SARIF 2.1.0 schema, by a real JSON Schema validator (python3-jsonschema); the
# exit statuses are the text report's; the JSON report's lines are the text report's, and its
# diagnostics the text's diagnostic lines; the fold's document holds its text lines; and the
# table that --table lists is the one the converter writes, after the fold where there is one,
# field by field, with the value the image holds.
#   reports_as_data.py CHECK FOLD CONVERT CONVERT64 SCHEMA SARIF_SCHEMA WORK INPUT...
import json
import os
import struct
import subprocess
import sys

try:
    import jsonschema
except ImportError:
    # Debian's python3-jsonschema, which scripts/test.sh installs; CI must have it.
    if os.environ.get("CI") == "true":
        print("FAIL: python3-jsonschema is not installed")
        sys.exit(1)
    print("SKIP: python3-jsonschema is not installed (apt-get install python3-jsonschema)")
    sys.exit(77)

check, fold, convert, convert64, schema_path, sarif_schema_path, work = sys.argv[1:8]
inputs = []
for given in sys.argv[8:]:
    if os.path.isdir(given):
        for folder, _, names in sorted(os.walk(given)):
            inputs += [os.path.join(folder, n) for n in sorted(names)
                       if n.endswith((".obj", ".o")) or "corpus" in folder]
    else:
        inputs.append(given)
os.makedirs(work, exist_ok=True)

with open(schema_path) as f:
    schema = json.load(f)
with open(sarif_schema_path) as f:
    sarif_schema = json.load(f)
checker = jsonschema.Draft202012Validator(
    schema, format_checker=jsonschema.Draft202012Validator.FORMAT_CHECKER)
sarif_checker = jsonschema.Draft202012Validator(
    sarif_schema, format_checker=jsonschema.Draft202012Validator.FORMAT_CHECKER)
failures = []


def fail(what):
    failures.append(what)
    print("FAIL: " + what)


def run(*command):
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    return done.returncode, done.stdout


def document(what, text, validator):
    """The JSON document `text` (bytes), parsed as UTF-8 and valid against the schema."""
    try:
        parsed = json.loads(text.decode("utf-8"))
    except (UnicodeDecodeError, ValueError) as error:
        fail("%s: not a JSON document: %s" % (what, error))
        return None
    errors = sorted(validator.iter_errors(parsed), key=lambda e: list(e.path))
    for error in errors[:3]:
        fail("%s: %s at %s" % (what, error.message[:300], list(error.absolute_path)))
    return parsed if not errors else None


def lines(text):
    return text.decode("utf-8").split("\n")[:-1]


def name_bytes(name):
    """A name object's bytes: its bytes member, or its text."""
    if "bytes" in name:
        return bytes.fromhex(name["bytes"])
    return name["text"].encode("ascii")


def table_written(path, width):
    """The fields and image of the table the converter of `width`-byte fields writes of `path`,
    or None."""
    image, table = os.path.join(work, "image.bin"), os.path.join(work, "table.rel")
    status, _ = run(convert64 if width == 8 else convert, path, image, table)
    if status > 1:
        return None
    with open(image, "rb") as f:
        code = f.read()
    with open(table, "rb") as f:
        entries = f.read()
    fields = [struct.unpack_from("<I", entries, at)[0] for at in range(0, len(entries) - 4, 4)]
    return fields, code


checked = 0
tables = 0
for path in inputs:
    checked += 1
    text_status, text = run(check, "--symbols", path)
    json_status, json_text = run(check, "--format=json", "--table", "--symbols", path)
    sarif_status, sarif_text = run(check, "--format=sarif", path)
    if not text_status == json_status == sarif_status:
        fail("%s: statuses %d (text), %d (json), %d (sarif)" % (path, text_status, json_status,
                                                             sarif_status))
    report = document(path + " (json)", json_text, checker)
    log = document(path + " (sarif)", sarif_text, sarif_checker)
    if report is not None and log is not None:
        # A result for each diagnostic, in order: at its source line where the record has one,
        # at the object otherwise; then, for a finding about the whole object that no diagnostic
        # holds (constructors, bytecode, no .flat), one result at the object, after them.
        diagnostics = report["objects"][0]["diagnostics"]
        results = log["runs"][0]["results"]
        whole = [r for r in results[len(diagnostics):]
                 if r["ruleId"] in ("object-refused", "object-notice")]
        if diagnostics and len(results) - len(whole) != len(diagnostics):
            fail("%s: %d results for %d diagnostics" % (path, len(results), len(diagnostics)))
        if len(whole) > 1:
            fail("%s: %d results at the object" % (path, len(whole)))
        # Constructors and bytecode are told of the object as a whole: never lost.
        if (b": the object has constructors or destructors (" in text or
                b": the object holds GCC's LTO bytecode (" in text) and not whole:
            fail("%s: a finding about the whole object has no result" % path)
        for diagnostic, result in zip(diagnostics, results):
            location = result["locations"][0]["physicalLocation"]
            source = diagnostic["source"]
            if result["ruleId"] != diagnostic["kind"] or result["message"]["text"] != diagnostic["text"]:
                fail("%s: a result is not its diagnostic's" % path)
            elif source is None and "startLine" in location.get("region", {}):
                fail("%s: a result without a source line has a line" % path)
            elif source is not None and (location["region"]["startLine"] != source["line"] or
                                         not location["artifactLocation"]["uri"].endswith(
                                             source["file"]["text"].split("/")[-1])):
                fail("%s: a result is not at its source line" % path)
    if report is not None:
        record = report["objects"][0]
        if report["status"] != text_status or record["status"] != text_status:
            fail("%s: the document's status is not the run's" % path)
        if record["report"] != lines(text):
            fail("%s: the JSON report's lines are not the text report's" % path)
        if name_bytes(record["file"]) != path.encode():
            fail("%s: the file's name does not give back its bytes" % path)
        for diagnostic in record["diagnostics"]:
            if diagnostic["text"] not in record["report"]:
                fail("%s: a record's text is no line of the report: %s" % (path, diagnostic["text"]))
        table = record.get("table")
        if table is not None and table["form"] in ("converter", "fold"):
            source = path
            if table["form"] == "fold":
                source = os.path.join(work, "folded.obj")
                if run(fold, path, source)[0] != 0:
                    fail("%s: the table is the fold's, and the fold refuses" % path)
                    continue
            written = table_written(source, table["width"])
            if written is None:
                fail("%s: the table is listed, and the converter refuses" % path)
                continue
            fields, code = written
            tables += 1
            if [field["offset"] for field in table["fields"]] != fields:
                fail("%s: the fields listed are not the table's" % path)
            width, form = table["width"], "<Q" if table["width"] == 8 else "<I"
            for field in table["fields"]:
                at = field["offset"]
                if at + width <= len(code) and \
                        struct.unpack_from(form, code, at)[0] != field["value"]:
                    fail("%s: the field at %#x holds %#x in the image, listed %#x"
                         % (path, at, struct.unpack_from(form, code, at)[0], field["value"]))
    # The fold: its JSON document holds what its text says, its refusals as records.
    output = os.path.join(work, "out.obj")
    if os.path.exists(output):
        os.remove(output)
    fold_status, fold_text = run(fold, path, output)
    if os.path.exists(output):
        os.remove(output)
    fold_json_status, fold_json = run(fold, "--format=json", path, output)
    if fold_status != fold_json_status:
        fail("%s: the fold's statuses %d (text), %d (json)" % (path, fold_status, fold_json_status))
    folded = document(path + " (fold json)", fold_json, checker)
    if folded is not None:
        said = [d["text"] for d in folded["diagnostics"]] + folded["lines"]
        if said != lines(fold_text):
            fail("%s: the fold's document is not its text:\n%s\n%s" % (path, said, fold_text))
        if folded["status"] != fold_status:
            fail("%s: the fold's document's status is not the run's" % path)

# One run of every object of a folder, named as they stand in it: one document, its objects in
# order; and one SARIF log, whose rules are the schema's kinds, each once, and the verdict's two.
folders = {}
for path in inputs:
    folders.setdefault(os.path.dirname(path), []).append(os.path.basename(path))
kinds = schema["$defs"]["kind"]["enum"] + ["object-refused", "object-notice"]
for folder, names in sorted(folders.items()):
    done = subprocess.run([check, "--format=json"] + names, cwd=folder, stdout=subprocess.PIPE)
    many = document(folder + ", every object at once (json)", done.stdout, checker)
    if many is not None and [name_bytes(o["file"]) for o in many["objects"]] != \
            [n.encode() for n in names]:
        fail("%s: the document's objects are not the ones named, in order" % folder)
    done = subprocess.run([check, "--format=sarif"] + names, cwd=folder, stdout=subprocess.PIPE)
    log = document(folder + ", every object at once (sarif)", done.stdout, sarif_checker)
    if log is not None:
        rules = [rule["id"] for rule in log["runs"][0]["tool"]["driver"]["rules"]]
        if sorted(rules) != sorted(kinds) or len(set(rules)) != len(rules):
            fail("the SARIF rules are not the schema's kinds")

if failures:
    sys.exit(1)
print("%d objects: every JSON document and SARIF log valid, and each says what the text says;"
      " %d tables listed as the converter writes them" % (checked, tables))
