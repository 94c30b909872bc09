#!/usr/bin/env python3
"""Checks the recipe chapter files and builds the bundled recipe catalog.

Usage:
  build_catalog.py --check-chapter FILE [--partial]
      Checks one chapter file against every rule the app's catalog reader
      enforces plus the cookbook's editorial rules. Other chapter files found
      next to it are read too, so slugs and ids clash across the whole book
      are reported. --partial accepts a chapter that is still being written
      (fewer recipes than planned).
  build_catalog.py --check
      Checks catalog_head.json and every chapter file that exists so far.
  build_catalog.py
      Merges catalog_head.json and all ten chapter files into
      assets/content/legacy_recipes.hu.json and writes its manifest
      assets/content/legacy_recipes.hu.manifest.json. Writes nothing unless
      all ten chapters exist and everything checks out.
  build_catalog.py --verify
      Confirms that the two asset files are exactly what a build would write
      now (catalog bytes, digest and length in the manifest).

Only the Python standard library is used. Exit status 0 means no errors;
warnings are printed but do not fail a check.
"""

import argparse
import hashlib
import json
import os
import re
import sys
import tempfile
import unicodedata
import uuid
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
CONTENT_DIR = REPO / "tools" / "content"
HEAD_FILE = CONTENT_DIR / "catalog_head.json"
CHAPTER_DIR = CONTENT_DIR / "chapters"
CATALOG_FILE = REPO / "assets" / "content" / "legacy_recipes.hu.json"
MANIFEST_FILE = REPO / "assets" / "content" / "legacy_recipes.hu.manifest.json"

NAMESPACE = "3c136ef0-047a-4eaa-88da-0f4d44f1a6c7"
CATALOG_ID = "pyrello-grill-cookbook-hu"
SCHEMA_VERSION = 3
SOURCE_LOCALE = "hu"
CATEGORY_COUNT = 11
CHAPTER_COUNT = 10
RECIPE_COUNT = 117

# Chapter number -> (planned recipe count, the chapter's own category).
CHAPTER_PLAN = {
    1: (10, "alapok"),
    2: (14, "marha"),
    3: (16, "sertes"),
    4: (14, "szarnyas"),
    5: (12, "hal"),
    6: (12, "hamburgerek"),
    7: (11, "kolbasz-nyars"),
    8: (12, "zoldseg"),
    9: (8, "szoszok"),
    10: (8, "desszert"),
}
SLOW_CATEGORY = "lassu-fustolt"

REVIEW_STATUSES = ("needs_review", "reviewed")
REQUIREMENTS = ("required", "recommended", "substitute")
ICONS = ("blender", "bowl", "container", "generic", "grill", "sousVide", "thermometer", "wrap")
TIP_KINDS = ("rest", "safety", "technique", "temperature", "timing")
SOURCE_FIELDS = ("meta", "ingredients", "steps")

UUID5_RE = re.compile(r"^[0-9a-f]{8}-[0-9a-f]{4}-5[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$")
SLUG_RE = re.compile(r"^[a-z0-9]+(?:-[a-z0-9]+)*$")
LEGACY_RE = re.compile(r"^pyrello-ch(\d{2})-(\d{2})$")
CHAPTER_FILE_RE = re.compile(r"^chapter-(\d{2})\.json$")

# Field order of each block as the catalog is written.
ROOT_KEYS = ("schemaVersion", "catalogId", "sourceLocale", "reviewStatus", "source",
             "recipeIdentity", "warningDefinitions", "categories", "counts", "chapters")
HEAD_KEYS = ROOT_KEYS[:-1]
SOURCE_KEYS = ("format", "file", "assetRoot", "chapterCall", "recipeCall")
IDENTITY_KEYS = ("algorithm", "namespace", "nameField")
CATEGORY_KEYS = ("id", "slug", "title", "image")
CHAPTER_KEYS = ("sourceLocale", "reviewStatus", "recipes", "id", "slug", "number", "title",
                "subtitle", "image", "sourceLine")
RECIPE_KEYS = ("sourceLocale", "reviewStatus", "id", "meta", "ingredients", "steps",
               "guidanceReviewStatus", "equipmentRequirements", "coachTips", "legacyId", "slug",
               "legacyPageNumber", "title", "subtitle", "image", "sourceLine", "warnings",
               "categoryId", "recommendedCategoryIds")
EQUIPMENT_KEYS = ("id", "requirement", "icon", "label", "note", "source")
TIP_KEYS = ("id", "kind", "stepIndex", "quietWindowMinutes", "body", "source")
SOURCE_REF_KEYS = ("field", "index", "text")
WINDOW_KEYS = ("minimum", "maximum")
OPTIONAL_KEYS = ("guidanceReviewStatus", "note", "quietWindowMinutes")

# Letters that show a Hungarian text went through the wrong code page.
WRONG_ACCENTS = re.compile(r"[õûÕÛôÔ]")
HUNGARIAN_LETTERS = re.compile(r"[áéíóöőúüűÁÉÍÓÖŐÚÜŰ]")
TIME_RE = re.compile(r"\b(perc|óra|órá|nap)", re.IGNORECASE)
DIGIT_RE = re.compile(r"\d")


class Report:
    """Collects errors and warnings with the path they belong to."""

    def __init__(self):
        self.errors = []
        self.warnings = []

    def error(self, path, text):
        self.errors.append(f"{path}: {text}")

    def warn(self, path, text):
        self.warnings.append(f"{path}: {text}")

    def print(self, out=sys.stderr):
        for line in self.errors:
            print(f"error: {line}", file=out)
        for line in self.warnings:
            print(f"warning: {line}", file=out)


class DuplicateKeyError(ValueError):
    pass


def _pairs_without_duplicates(pairs):
    seen = {}
    for key, value in pairs:
        if key in seen:
            raise DuplicateKeyError(f"duplicate member {key!r}")
        seen[key] = value
    return seen


def _reject_constant(name):
    raise ValueError(f"{name} is not valid JSON")


def load_json_file(path, report):
    """Reads a JSON file as strict UTF-8 without BOM; None when unreadable."""
    try:
        raw = path.read_bytes()
    except OSError as exc:
        report.error(str(path), f"cannot read: {exc.strerror}")
        return None
    if raw.startswith(b"\xef\xbb\xbf"):
        report.error(str(path), "starts with a byte order mark; save as UTF-8 without BOM")
        return None
    try:
        text = raw.decode("utf-8", errors="strict")
    except UnicodeDecodeError as exc:
        report.error(str(path), f"not valid UTF-8: {exc}")
        return None
    try:
        return json.loads(text, object_pairs_hook=_pairs_without_duplicates,
                          parse_constant=_reject_constant)
    except (ValueError, DuplicateKeyError) as exc:
        report.error(str(path), f"invalid JSON: {exc}")
        return None


# ---------------------------------------------------------------- readers

def is_int(value):
    return isinstance(value, int) and not isinstance(value, bool)


def check_keys(obj, allowed, path, report):
    """Unknown members are ignored by the app, so a typo silently loses data."""
    for key in obj:
        if key not in allowed:
            report.error(path, f"unknown member {key!r} (the app would ignore it)")
    present = [k for k in obj if k in allowed]
    expected = [k for k in allowed if k in obj]
    if present != expected:
        report.warn(path, "members are not in the catalog's field order")


def check_text(value, path, report):
    """Editorial rules for every string the cookbook shows."""
    if value != value.strip():
        report.error(path, "leading or trailing white space")
    if "  " in value:
        report.error(path, "double space")
    if any(unicodedata.category(c) == "Cc" for c in value):
        report.error(path, "control character (line break or tab) inside the text")
    if WRONG_ACCENTS.search(value):
        report.error(path, "wrong accent (õ/û/ô); Hungarian uses ő and ű")
    if unicodedata.normalize("NFC", value) != value:
        report.error(path, "text is not in NFC form (decomposed accents)")


def read_string(obj, key, path, report, editorial=True):
    full = f"{path}.{key}"
    value = obj.get(key) if isinstance(obj, dict) else None
    if not isinstance(value, str) or len(value) == 0:
        report.error(full, "must be a non-empty string")
        return None
    if editorial:
        check_text(value, full, report)
    return value


def read_int(obj, key, path, report, minimum=None):
    full = f"{path}.{key}"
    value = obj.get(key)
    if not is_int(value):
        report.error(full, "must be an integer")
        return None
    if minimum is not None and value < minimum:
        report.error(full, "must be positive" if minimum == 1 else "must be zero or positive")
        return None
    return value


def read_typed(obj, key, path, report, kind, kind_text):
    value = obj.get(key)
    if not isinstance(value, kind):
        report.error(f"{path}.{key}", f"must be a JSON {kind_text}")
        return None
    return value


def read_object(obj, key, path, report):
    return read_typed(obj, key, path, report, dict, "object")


def read_array(obj, key, path, report):
    return read_typed(obj, key, path, report, list, "array")


def read_string_list(obj, key, path, report):
    values = read_array(obj, key, path, report)
    if values is None:
        return None
    ok = True
    for i, value in enumerate(values):
        if not isinstance(value, str) or len(value) == 0:
            report.error(f"{path}.{key}[{i}]", "must be a non-empty string")
            ok = False
        else:
            check_text(value, f"{path}.{key}[{i}]", report)
    return values if ok else None


def read_localized(obj, key, path, report, need_hu_en):
    full = f"{path}.{key}"
    value = obj.get(key)
    if not isinstance(value, dict):
        report.error(full, "must be a JSON object")
        return None
    if not value or not all(isinstance(v, str) for v in value.values()):
        report.error(full, "must contain localized string values")
        return None
    for lang, text in value.items():
        if len(text) == 0:
            report.error(f"{full}.{lang}", "must not be empty")
        else:
            check_text(text, f"{full}.{lang}", report)
    if need_hu_en:
        if "hu" not in value or "en" not in value:
            report.error(full, "must contain hu and en values")
            return None
        if value["hu"] == value["en"]:
            report.warn(full, "hu and en are identical")
        if HUNGARIAN_LETTERS.search(value["en"]):
            report.warn(f"{full}.en", "English text contains Hungarian letters")
    return value


def read_provenance(obj, path, report):
    locale = read_string(obj, "sourceLocale", path, report)
    status = read_string(obj, "reviewStatus", path, report)
    if locale is not None and locale != SOURCE_LOCALE:
        report.error(f"{path}.sourceLocale", f"must be hu, found {locale}")
    if status is not None and status not in REVIEW_STATUSES:
        report.error(f"{path}.reviewStatus", f"must be needs_review or reviewed, found {status}")
        status = None
    return status


def ascii_slug(text):
    folded = unicodedata.normalize("NFKD", text)
    folded = "".join(c for c in folded if not unicodedata.combining(c)).lower()
    return re.sub(r"[^a-z0-9]+", "-", folded).strip("-")


# ------------------------------------------------------------- the blocks

def check_source_ref(ref_obj, path, recipe, report):
    if not isinstance(ref_obj, dict):
        report.error(path, "must be a JSON object")
        return None
    check_keys(ref_obj, SOURCE_REF_KEYS, path, report)
    field = read_string(ref_obj, "field", path, report, editorial=False)
    if field is not None and field not in SOURCE_FIELDS:
        report.error(f"{path}.field", f"is unsupported: {field}")
        field = None
    index = read_int(ref_obj, "index", path, report, minimum=0)
    text = read_string(ref_obj, "text", path, report, editorial=False)
    if field is None or index is None or text is None:
        return None
    lines = recipe.get(field)
    if not isinstance(lines, list) or index >= len(lines) or lines[index] != text:
        report.error(path, f"must match the exact recipe {field} source text")
        if isinstance(lines, list) and index < len(lines) and isinstance(lines[index], str):
            report.error(path, f"  quoted:   {text!r}")
            report.error(path, f"  {field}[{index}]: {lines[index]!r}")
        return None
    return (field, index)


def objects_with_ids(items, path, keys, report):
    """Yields (path, item) for each object of a list whose members carry unique ids."""
    seen = set()
    for k, item in enumerate(items):
        ipath = f"{path}[{k}]"
        if not isinstance(item, dict):
            report.error(ipath, "must be a JSON object")
            continue
        check_keys(item, keys, ipath, report)
        item_id = read_string(item, "id", ipath, report)
        if item_id is not None:
            if item_id in seen:
                report.error(f"{ipath}.id", f"must be unique: {item_id}")
            seen.add(item_id)
        yield ipath, item


def read_enum(obj, key, path, allowed, report):
    value = read_string(obj, key, path, report, editorial=False)
    if value is not None and value not in allowed:
        report.error(f"{path}.{key}", f"is unsupported: {value}")


def check_equipment(items, path, recipe, report):
    for ipath, item in objects_with_ids(items, path, EQUIPMENT_KEYS, report):
        read_enum(item, "requirement", ipath, REQUIREMENTS, report)
        read_enum(item, "icon", ipath, ICONS, report)
        read_localized(item, "label", ipath, report, need_hu_en=True)
        if item.get("note") is not None:
            read_localized(item, "note", ipath, report, need_hu_en=True)
        check_source_ref(item.get("source"), f"{ipath}.source", recipe, report)


def check_tips(tips, path, recipe, step_count, report):
    for tpath, tip in objects_with_ids(tips, path, TIP_KEYS, report):
        read_enum(tip, "kind", tpath, TIP_KINDS, report)
        step_index = read_int(tip, "stepIndex", tpath, report, minimum=0)
        if step_index is not None and (step_count is None or step_index >= step_count):
            report.error(f"{tpath}.stepIndex", "must point to an existing recipe step")
            step_index = None
        window = tip.get("quietWindowMinutes")
        if window is not None:
            wpath = f"{tpath}.quietWindowMinutes"
            if not isinstance(window, dict):
                report.error(wpath, "must be a JSON object")
            else:
                check_keys(window, WINDOW_KEYS, wpath, report)
                low = read_int(window, "minimum", wpath, report, minimum=1)
                high = read_int(window, "maximum", wpath, report, minimum=1)
                if low is not None and high is not None:
                    if high < low:
                        report.error(wpath, "maximum must not be below minimum")
                    if high > 72 * 60:
                        report.warn(wpath, "a quiet window over three days is implausible")
        read_localized(tip, "body", tpath, report, need_hu_en=True)
        ref = check_source_ref(tip.get("source"), f"{tpath}.source", recipe, report)
        if ref is not None and step_index is not None and ref != ("steps", step_index):
            report.error(f"{tpath}.source", f"must quote the tip's own step (steps[{step_index}])")


def check_meta_order(meta, path, report):
    """Line 1 yield, line 2 time, line 3 equipment/method, then anything."""
    if len(meta) < 3:
        report.error(path, "needs at least three lines: yield, time, equipment/method")
        return
    yield_line, time_line, method_line = meta[0], meta[1], meta[2]
    if not DIGIT_RE.search(yield_line) or TIME_RE.search(yield_line):
        report.error(f"{path}[0]", f"should state the yield (e.g. \"4 adag\"), found {yield_line!r}")
    if not TIME_RE.search(time_line):
        report.error(f"{path}[1]", f"should state the time in perc/óra, found {time_line!r}")
    if re.search(r"\d+\s*(perc|óra)", method_line) or re.match(r"^\d+\s*adag", method_line):
        report.error(f"{path}[2]", f"should name the equipment/method, found {method_line!r}")


def open_block(obj, keys, path, report):
    """True when obj is an object (its members are then checked against keys)."""
    if not isinstance(obj, dict):
        report.error(path, "must be a JSON object")
        return False
    check_keys(obj, keys, path, report)
    return True


def check_recipe(recipe, path, chapter_no, position, categories, report):
    """Checks one recipe; returns a summary dict (ids, statuses, page, line) or None."""
    if not open_block(recipe, RECIPE_KEYS, path, report):
        return None
    status = read_provenance(recipe, path, report)

    recipe_id = read_string(recipe, "id", path, report)
    if recipe_id is not None and not UUID5_RE.match(recipe_id):
        report.error(f"{path}.id", "must be a lowercase canonical UUIDv5")

    meta = read_string_list(recipe, "meta", path, report)
    ingredients = read_string_list(recipe, "ingredients", path, report)
    steps = read_string_list(recipe, "steps", path, report)

    guidance_status = recipe.get("guidanceReviewStatus")
    if guidance_status is not None and (not isinstance(guidance_status, str) or not guidance_status):
        report.error(f"{path}.guidanceReviewStatus", "must be null or a non-empty string")
        guidance_status = "?"

    equipment = read_array(recipe, "equipmentRequirements", path, report)
    if equipment is not None:
        check_equipment(equipment, f"{path}.equipmentRequirements", recipe, report)
    tips = read_array(recipe, "coachTips", path, report)
    if tips is not None:
        check_tips(tips, f"{path}.coachTips", recipe, len(steps) if steps is not None else None,
                   report)

    has_guidance = bool(equipment) or bool(tips)
    if has_guidance and guidance_status not in REVIEW_STATUSES:
        report.error(f"{path}.guidanceReviewStatus", "must describe non-empty guidance "
                     "(needs_review or reviewed)")
    if not has_guidance and guidance_status is not None:
        report.error(f"{path}.guidanceReviewStatus", "must be null without guidance")

    legacy_id = read_string(recipe, "legacyId", path, report)
    slug = read_string(recipe, "slug", path, report)
    read_int(recipe, "legacyPageNumber", path, report)
    title = read_string(recipe, "title", path, report)
    read_string(recipe, "subtitle", path, report)
    image = read_string(recipe, "image", path, report)
    read_int(recipe, "sourceLine", path, report, minimum=1)
    warnings = read_string_list(recipe, "warnings", path, report)
    category_id = read_string(recipe, "categoryId", path, report)
    recommended = read_string_list(recipe, "recommendedCategoryIds", path, report)

    # Identity.
    if legacy_id is not None:
        expected_legacy = f"pyrello-ch{chapter_no:02d}-{position + 1:02d}"
        if legacy_id != expected_legacy:
            report.error(f"{path}.legacyId", f"must be {expected_legacy} (chapter and position)")
        if recipe_id is not None:
            expected_id = str(uuid.uuid5(uuid.UUID(NAMESPACE), legacy_id))
            if recipe_id != expected_id:
                report.error(f"{path}.id", f"must be uuid5(namespace, legacyId) = {expected_id}")
    if slug is not None:
        if not SLUG_RE.match(slug):
            report.error(f"{path}.slug", "must be lower-case ASCII words joined by hyphens")
        if image is not None and image != f"{slug}.webp":
            report.error(f"{path}.image", f"must be {slug}.webp")
        if title is not None:
            from_title = ascii_slug(title)
            if slug != from_title and not slug.endswith("-" + from_title):
                report.warn(f"{path}.slug", f"does not follow the title (expected {from_title})")

    # Editorial shape.
    if steps is not None and not 4 <= len(steps) <= 12:
        report.error(f"{path}.steps", f"needs 4 to 12 steps, found {len(steps)}")
    if steps is not None:
        for i, step in enumerate(steps):
            if isinstance(step, str) and not step.rstrip().endswith((".", "!", ")")):
                report.warn(f"{path}.steps[{i}]", "does not end like a full sentence")
    if ingredients is not None and not ingredients:
        report.error(f"{path}.ingredients", "must list the ingredients")
    if meta is not None:
        check_meta_order(meta, f"{path}.meta", report)
    if equipment is not None and not equipment:
        report.error(f"{path}.equipmentRequirements", "must name what the cook needs")
    if tips is not None and not 1 <= len(tips) <= 4:
        report.error(f"{path}.coachTips", f"needs 1 to 4 coach tips, found {len(tips)}")
    if warnings is not None and warnings:
        report.error(f"{path}.warnings", "must be [] in this cookbook")
    if isinstance(equipment, list) and steps and meta is not None:
        mentions_core = any("maghő" in line for line in steps + meta)
        has_thermometer = any(isinstance(e, dict) and e.get("icon") == "thermometer"
                              for e in equipment)
        if mentions_core and not has_thermometer:
            report.warn(path, "mentions a core temperature but lists no thermometer")
    for i, line in enumerate((meta or []) + (steps or [])):
        if isinstance(line, str) and re.search(r"\d°C|\d °(?!C)|\d ?° C", line):
            report.warn(path, f"temperature written oddly (use \"74 °C\"): {line!r}")

    # Categories.
    if category_id is not None and category_id not in categories:
        report.error(f"{path}.categoryId", f"unknown category {category_id}")
    own_category = CHAPTER_PLAN.get(chapter_no, (0, None))[1]
    if category_id is not None and category_id not in (own_category, SLOW_CATEGORY):
        report.warn(f"{path}.categoryId", f"{category_id} is neither the chapter's category "
                    f"({own_category}) nor {SLOW_CATEGORY}")
    if recommended is not None:
        for i, rec in enumerate(recommended):
            if rec not in categories:
                report.error(f"{path}.recommendedCategoryIds[{i}]", f"unknown category {rec}")
        if not 1 <= len(recommended) <= 3:
            report.error(f"{path}.recommendedCategoryIds", "needs 1 to 3 category ids")
        if len(set(recommended)) != len(recommended):
            report.error(f"{path}.recommendedCategoryIds", "repeats a category")
        if category_id in recommended:
            report.error(f"{path}.recommendedCategoryIds", "repeats the recipe's own category")

    if status == "reviewed" and guidance_status not in (None, "reviewed"):
        report.warn(path, "recipe is reviewed but its guidance is not")
    return {
        "id": recipe_id, "legacyId": legacy_id, "slug": slug, "status": status,
        "guidanceStatus": guidance_status,
        "page": recipe.get("legacyPageNumber"), "line": recipe.get("sourceLine"),
    }


def check_chapter(chapter, path, chapter_no, categories, report, partial=False):
    """Checks one chapter object; returns a summary dict or None."""
    if not open_block(chapter, CHAPTER_KEYS, path, report):
        return None
    status = read_provenance(chapter, path, report)
    recipes = read_array(chapter, "recipes", path, report)
    summaries = []
    if recipes is not None:
        for j, recipe in enumerate(recipes):
            summary = check_recipe(recipe, f"{path}.recipes[{j}]", chapter_no, j, categories,
                                   report)
            if summary is not None:
                summaries.append(summary)
    chapter_id = read_string(chapter, "id", path, report)
    slug = read_string(chapter, "slug", path, report)
    number = chapter.get("number")
    if not isinstance(number, str) or not number:
        report.error(f"{path}.number", "must be a non-empty string (\"1\", not 1)")
        number = None
    title = read_string(chapter, "title", path, report)
    read_string(chapter, "subtitle", path, report)
    image = read_string(chapter, "image", path, report)
    line = read_int(chapter, "sourceLine", path, report, minimum=1)

    if chapter_id is not None and chapter_id != f"ch{chapter_no:02d}":
        report.error(f"{path}.id", f"must be ch{chapter_no:02d}")
    if number is not None and number != str(chapter_no):
        report.error(f"{path}.number", f"must be \"{chapter_no}\"")
    if slug is not None:
        if not SLUG_RE.match(slug):
            report.error(f"{path}.slug", "must be lower-case ASCII words joined by hyphens")
        elif title is not None and slug != ascii_slug(title):
            report.warn(f"{path}.slug", f"does not follow the title (expected {ascii_slug(title)})")
    plan = CHAPTER_PLAN.get(chapter_no)
    if plan is None:
        report.error(path, f"there is no chapter {chapter_no} in the book")
    else:
        planned_count, category = plan
        if image is not None:
            expected_image = categories.get(category)
            if image not in categories.values():
                report.error(f"{path}.image", "must be one of the category picture keys")
            elif image != expected_image:
                report.warn(f"{path}.image", f"expected {expected_image}")
        if recipes is not None and len(recipes) != planned_count:
            text = f"chapter {chapter_no} must hold {planned_count} recipes, found {len(recipes)}"
            (report.warn if partial else report.error)(f"{path}.recipes", text)

    # Within the chapter: page numbers and source lines run forward; ids are unique.
    pages = [s["page"] for s in summaries if is_int(s["page"])]
    if pages != sorted(set(pages)):
        report.error(f"{path}.recipes", "legacyPageNumber must increase through the chapter")
    lines = [s["line"] for s in summaries if is_int(s["line"])]
    if lines != sorted(set(lines)):
        report.error(f"{path}.recipes", "sourceLine must increase through the chapter")
    if lines and line is not None and line >= lines[0]:
        report.error(f"{path}.sourceLine", "must come before the first recipe's sourceLine")
    for key in ("id", "legacyId", "slug"):
        values = [s[key] for s in summaries if s[key] is not None]
        for value in {v for v in values if values.count(v) > 1}:
            report.error(f"{path}.recipes", f"duplicate recipe {key}: {value}")

    if status == "reviewed":
        for j, s in enumerate(summaries):
            if s["status"] != "reviewed" or s["guidanceStatus"] != "reviewed":
                report.error(f"{path}.reviewStatus",
                             f"is reviewed but recipes[{j}] ({s['slug']}) is not fully reviewed")
    return {"id": chapter_id, "slug": slug, "status": status, "recipes": summaries,
            "count": len(recipes) if recipes is not None else 0, "line": line}


def check_head(head, report):
    """Checks the root fields; returns {category id: image} or None."""
    path = "catalog"
    if not isinstance(head, dict):
        report.error(path, "must be a JSON object")
        return None
    check_keys(head, ROOT_KEYS, path, report)
    version = read_int(head, "schemaVersion", path, report)
    if version is not None and version != SCHEMA_VERSION:
        report.error(f"{path}.schemaVersion", f"must be {SCHEMA_VERSION}, found {version}")
    catalog_id = read_string(head, "catalogId", path, report)
    if catalog_id is not None and catalog_id != CATALOG_ID:
        report.error(f"{path}.catalogId", f"must be {CATALOG_ID}")
    read_provenance(head, path, report)
    source = read_object(head, "source", path, report)
    if source is not None:
        check_keys(source, SOURCE_KEYS, f"{path}.source", report)
        for key in SOURCE_KEYS:
            read_string(source, key, f"{path}.source", report)
    identity = read_object(head, "recipeIdentity", path, report)
    if identity is not None:
        check_keys(identity, IDENTITY_KEYS, f"{path}.recipeIdentity", report)
        if [identity.get(k) for k in IDENTITY_KEYS] != ["uuid5", NAMESPACE, "legacyId"]:
            report.error(f"{path}.recipeIdentity", f"must remain uuid5 / {NAMESPACE} / legacyId")
    warnings = read_object(head, "warningDefinitions", path, report)
    if warnings is not None:
        if not warnings:
            report.error(f"{path}.warningDefinitions", "must not be empty")
        for key, value in warnings.items():
            wpath = f"{path}.warningDefinitions[{key}]"
            if not isinstance(value, dict):
                report.error(wpath, "must be a JSON object")
                continue
            read_string(value, "field", wpath, report)
            read_string(value, "message", wpath, report)
    categories = {}
    items = read_array(head, "categories", path, report)
    if items is not None:
        for cpath, item in objects_with_ids(items, f"{path}.categories", CATEGORY_KEYS, report):
            cat_id = item.get("id") if isinstance(item.get("id"), str) and item["id"] else None
            slug = read_string(item, "slug", cpath, report)
            read_localized(item, "title", cpath, report, need_hu_en=True)
            image = read_string(item, "image", cpath, report)
            if cat_id is not None:
                categories[cat_id] = image
                if slug is not None and slug != cat_id:
                    report.warn(f"{cpath}.slug", "should equal the category id")
        if len(items) != CATEGORY_COUNT or len(categories) != CATEGORY_COUNT:
            report.error(f"{path}.categories", "Expected 11 unique editorial categories.")
        planned = {c for _, c in CHAPTER_PLAN.values()} | {SLOW_CATEGORY}
        for missing in sorted(planned - set(categories)):
            report.error(f"{path}.categories", f"planned category {missing} is missing")
    counts = read_object(head, "counts", path, report)
    if counts is not None:
        chapters = read_int(counts, "chapters", f"{path}.counts", report)
        recipes = read_int(counts, "recipes", f"{path}.counts", report)
        if (chapters, recipes) != (CHAPTER_COUNT, RECIPE_COUNT):
            report.error(f"{path}.counts", f"must be {CHAPTER_COUNT} chapters/{RECIPE_COUNT} recipes")
    return categories


# ------------------------------------------------------------ whole book

def chapter_files():
    """{chapter number: path} of the chapter files present."""
    found = {}
    if CHAPTER_DIR.is_dir():
        for entry in sorted(CHAPTER_DIR.iterdir()):
            match = CHAPTER_FILE_RE.match(entry.name)
            if match:
                found[int(match.group(1))] = entry
    return found


def load_head(report):
    head = load_json_file(HEAD_FILE, report)
    if head is None:
        return None, None
    categories = check_head(head, report)
    return head, categories


def check_book(chapters, report, complete):
    """Cross-checks chapter summaries {number: summary} across the whole book."""
    seen = {"id": {}, "legacyId": {}, "slug": {}}
    chapter_ids, chapter_slugs = {}, {}
    last_page, last_line = None, None
    for number in sorted(chapters):
        summary = chapters[number]
        where = f"chapter-{number:02d}"
        for value, table, label in ((summary["id"], chapter_ids, "chapter id"),
                                    (summary["slug"], chapter_slugs, "chapter slug")):
            if value is not None:
                if value in table:
                    report.error(where, f"duplicate {label} {value} (also in {table[value]})")
                table[value] = where
        for recipe in summary["recipes"]:
            for key in seen:
                value = recipe[key]
                if value is None:
                    continue
                if value in seen[key] and seen[key][value] != where:
                    report.error(where, f"duplicate recipe {key} {value} (also in {seen[key][value]})")
                seen[key].setdefault(value, where)
            if is_int(recipe["page"]):
                if last_page is not None and recipe["page"] <= last_page:
                    report.warn(where, f"legacyPageNumber {recipe['page']} does not follow the "
                                f"previous chapter's {last_page}")
                last_page = recipe["page"]
        lines = [summary["line"]] + [r["line"] for r in summary["recipes"]]
        lines = [v for v in lines if is_int(v)]
        if lines:
            if last_line is not None and lines[0] <= last_line:
                report.warn(where, f"sourceLine {lines[0]} does not follow the previous "
                            f"chapter's {last_line}")
            last_line = max(lines)
    if complete:
        total = sum(s["count"] for s in chapters.values())
        if len(chapters) != CHAPTER_COUNT or total != RECIPE_COUNT:
            report.error("catalog", f"Expected {CHAPTER_COUNT} chapters/{RECIPE_COUNT} recipes, "
                         f"found {len(chapters)}/{total}")


def check_files(paths, report, partial_numbers=()):
    """Loads and checks chapter files; returns ({number: chapter json}, {number: summary})."""
    head, categories = load_head(report)
    if categories is None:
        categories = {}
    loaded, summaries = {}, {}
    for number, path in sorted(paths.items()):
        chapter = load_json_file(path, report)
        if chapter is None:
            continue
        loaded[number] = chapter
        summary = check_chapter(chapter, f"chapter-{number:02d}", number, categories, report,
                                partial=number in partial_numbers)
        if summary is not None:
            summaries[number] = summary
    return head, loaded, summaries


# ------------------------------------------------------------- building

def ordered(obj, keys):
    """A copy of obj with members in the catalog's order, optional nulls left out."""
    out = {}
    for key in keys:
        if key in obj and not (key in OPTIONAL_KEYS and obj[key] is None):
            out[key] = obj[key]
    return out


def canonical_chapter(chapter):
    recipes = []
    for recipe in chapter["recipes"]:
        recipe = dict(recipe)
        recipe["equipmentRequirements"] = [
            dict(ordered(e, EQUIPMENT_KEYS), source=ordered(e["source"], SOURCE_REF_KEYS))
            for e in recipe["equipmentRequirements"]]
        tips = []
        for tip in recipe["coachTips"]:
            copy = ordered(tip, TIP_KEYS)
            if "quietWindowMinutes" in copy:
                copy["quietWindowMinutes"] = ordered(copy["quietWindowMinutes"], WINDOW_KEYS)
            copy["source"] = ordered(tip["source"], SOURCE_REF_KEYS)
            tips.append(copy)
        recipe["coachTips"] = tips
        recipes.append(ordered(recipe, RECIPE_KEYS))
    return ordered(dict(chapter, recipes=recipes), CHAPTER_KEYS)


def dump(obj):
    return (json.dumps(obj, ensure_ascii=False, indent=2) + "\n").encode("utf-8")


def build_bytes(report):
    """The catalog and manifest bytes, or (None, None) when anything fails."""
    paths = chapter_files()
    missing = [n for n in CHAPTER_PLAN if n not in paths]
    if missing:
        report.error("chapters", "missing chapter files: " +
                     ", ".join(f"chapter-{n:02d}.json" for n in missing))
    extra = [n for n in paths if n not in CHAPTER_PLAN]
    if extra:
        report.error("chapters", "unexpected chapter files: " +
                     ", ".join(f"chapter-{n:02d}.json" for n in extra))
    head, loaded, summaries = check_files(paths, report)
    check_book(summaries, report, complete=True)
    if report.errors or head is None:
        return None, None
    root_status = head["reviewStatus"]
    if root_status == "reviewed":
        for number, summary in summaries.items():
            if summary["status"] != "reviewed":
                report.error("catalog.reviewStatus",
                             f"is reviewed but chapter {number} is not")
        if report.errors:
            return None, None

    catalog = ordered(head, HEAD_KEYS)
    catalog["chapters"] = [canonical_chapter(loaded[n]) for n in sorted(loaded)]
    catalog_bytes = dump(catalog)

    # The written bytes must read back as a catalog that passes every check.
    again = Report()
    reread = json.loads(catalog_bytes.decode("utf-8"))
    reread_categories = check_head({k: v for k, v in reread.items() if k != "chapters"}, again)
    reread_summaries = {}
    for i, chapter in enumerate(reread["chapters"]):
        summary = check_chapter(chapter, f"catalog.chapters[{i}]", i + 1, reread_categories or {},
                                again)
        if summary is not None:
            reread_summaries[i + 1] = summary
    check_book(reread_summaries, again, complete=True)
    if again.errors:
        report.errors.extend(again.errors)
        return None, None

    manifest = {
        "manifestSchemaVersion": 1,
        "catalogId": catalog["catalogId"],
        "contentSchemaVersion": catalog["schemaVersion"],
        "sourceLocale": catalog["sourceLocale"],
        "reviewStatus": catalog["reviewStatus"],
        "counts": {
            "chapters": len(catalog["chapters"]),
            "recipes": sum(len(c["recipes"]) for c in catalog["chapters"]),
        },
        "integrity": {
            "algorithm": "sha256",
            "value": hashlib.sha256(catalog_bytes).hexdigest(),
            "byteLength": len(catalog_bytes),
        },
    }
    return catalog_bytes, dump(manifest)


def write_atomically(path, data):
    path.parent.mkdir(parents=True, exist_ok=True)
    fd, tmp = tempfile.mkstemp(dir=path.parent, prefix=path.name + ".")
    try:
        with os.fdopen(fd, "wb") as out:
            out.write(data)
        os.replace(tmp, path)
    except BaseException:
        if os.path.exists(tmp):
            os.unlink(tmp)
        raise


# ---------------------------------------------------------------- main

def finish(report, ok_text):
    report.print()
    if report.errors:
        print(f"FAILED: {len(report.errors)} error(s), {len(report.warnings)} warning(s)",
              file=sys.stderr)
        return 1
    print(f"{ok_text} ({len(report.warnings)} warning(s))")
    return 0


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    mode = parser.add_mutually_exclusive_group()
    mode.add_argument("--check-chapter", metavar="FILE", type=Path)
    mode.add_argument("--check", action="store_true")
    mode.add_argument("--verify", action="store_true")
    parser.add_argument("--partial", action="store_true",
                        help="with --check-chapter: accept fewer recipes than planned")
    args = parser.parse_args(argv)
    report = Report()

    if args.check_chapter is not None:
        target = args.check_chapter.resolve()
        match = CHAPTER_FILE_RE.match(target.name)
        if not match:
            report.error(str(target), "chapter files are named chapter-NN.json")
            return finish(report, "")
        number = int(match.group(1))
        paths = {n: p for n, p in chapter_files().items() if p.resolve() != target}
        # The other chapters are read only to find clashes across the book;
        # their own faults are their writers' business.
        others = Report()
        _, _, other_summaries = check_files(paths, others)
        _, _, own = check_files({number: target}, report,
                                partial_numbers={number} if args.partial else ())
        if number in own:
            book = Report()
            merged = dict(other_summaries)
            merged.update(own)
            check_book(merged, book, complete=False)
            report.errors.extend(e for e in book.errors if f"chapter-{number:02d}" in e)
            report.warnings.extend(w for w in book.warnings if f"chapter-{number:02d}" in w)
            recipes = own[number]["count"]
        else:
            recipes = 0
        return finish(report, f"chapter-{number:02d}: OK, {recipes} recipes")

    if args.check:
        head, loaded, summaries = check_files(chapter_files(), report)
        check_book(summaries, report, complete=False)
        total = sum(s["count"] for s in summaries.values())
        return finish(report, f"OK: {len(summaries)} chapter(s), {total} recipes")

    catalog_bytes, manifest_bytes = build_bytes(report)
    if catalog_bytes is None:
        return finish(report, "")

    if args.verify:
        for path, data in ((CATALOG_FILE, catalog_bytes), (MANIFEST_FILE, manifest_bytes)):
            try:
                on_disk = path.read_bytes()
            except OSError:
                report.error(str(path.relative_to(REPO)), "missing")
                continue
            if on_disk != data:
                report.error(str(path.relative_to(REPO)),
                             "differs from a fresh build; run build_catalog.py")
        return finish(report, "OK: the bundled catalog and manifest are up to date")

    write_atomically(CATALOG_FILE, catalog_bytes)
    write_atomically(MANIFEST_FILE, manifest_bytes)
    manifest = json.loads(manifest_bytes)
    return finish(report, f"wrote {CATALOG_FILE.relative_to(REPO)} "
                  f"({manifest['integrity']['byteLength']} bytes, sha256 "
                  f"{manifest['integrity']['value']}): {manifest['counts']['chapters']} chapters, "
                  f"{manifest['counts']['recipes']} recipes, {CATEGORY_COUNT} categories")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
