#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target (tests/fuzz/corpus/<target>/).

Each seed is a small valid or nearly valid input written here by hand, or
made from the test fixtures of this repository (the small catalog). The
pictures of photo_normalizer come from tools/seed_pictures.cpp (built in the fuzz
tree as pyrello_fuzz_seed_pictures, over the cook log tests' picture helpers).
Run it again after a format changes; it replaces the seeds it writes.
"""

import hashlib
import json
import pathlib

HERE = pathlib.Path(__file__).resolve().parent
FIXTURES = HERE.parent / "fixtures"
CORPUS = HERE / "corpus"

DEVICE = "6f1c1f0e-3b7a-4c2d-9f4e-2a1b0c9d8e7f"
OPERATION = "0d6e2c1a-5b4f-4e3d-8c2b-1a0f9e8d7c6b"
COLLECTION = "1b2c3d4e-5f6a-4b7c-8d9e-0f1a2b3c4d5e"
RECIPE = "2c3d4e5f-6a7b-4c8d-9e0f-1a2b3c4d5e6f"
EVENT = "3d4e5f6a-7b8c-4d9e-8f0a-1b2c3d4e5f6a"


def compact(value):
    return json.dumps(value, separators=(",", ":"), ensure_ascii=False).encode()


def write(target, name, data):
    folder = CORPUS / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data if isinstance(data, bytes) else data.encode())


def selected(selector, body):
    return bytes([selector]) + body


def content():
    manifest = (FIXTURES / "catalog" / "legacy_recipes.hu.manifest.json").read_bytes()
    catalog = (FIXTURES / "catalog" / "legacy_recipes.hu.json").read_bytes()
    write("content_manifest", "fixture.json", manifest)
    parsed = json.loads(manifest)
    del parsed["integrity"]["byteLength"]
    write("content_manifest", "no_length.json", compact(parsed))
    parsed = json.loads(manifest)
    parsed["counts"]["chapters"] = "2"
    write("content_manifest", "text_count.json", compact(parsed))
    write("content_manifest", "empty_object.json", b"{}")
    write("content_package", "fixture.json", catalog)
    tree = json.loads(catalog)
    write("content_package", "fixture_compact.json", compact(tree))
    tree["chapters"] = tree["chapters"][:1]
    write("content_package", "one_chapter.json", compact(tree))
    write("content_package", "bad_utf8.json", b'{"catalogId":"\xc3\x28"}')


def instant(hours=0):
    return "2026-05-01T%02d:30:00.000Z" % (10 + hours)


def problem(status_selector, detail):
    return selected(status_selector, compact({"title": "Conflict", "status": 409, "detail": detail}))


def favorites():
    page = {"changes": [{"recipeId": "recipe-1", "favorite": True, "version": 3, "changedAt": instant()},
                        {"recipeId": "recipe-2", "favorite": False, "version": 1, "changedAt": instant(1)}],
            "nextCursor": "c2", "hasMore": False}
    write("sync_favorites", "page", selected(0, compact(page)))
    write("sync_favorites", "empty_page", selected(0, compact({"changes": [], "nextCursor": "c1", "hasMore": True})))
    push = {"results": [{"operationId": OPERATION, "recipeId": "recipe-1", "favorite": True, "version": 4}]}
    write("sync_favorites", "push", selected(4, compact(push)))
    devices = {"devices": [{"deviceId": DEVICE, "displayName": None, "platform": "linux",
                            "createdAt": instant(), "updatedAt": instant(2)}]}
    write("sync_favorites", "devices", selected(2, compact(devices)))
    write("sync_favorites", "problem", problem(1, "Another device changed it."))


def collections():
    page = {"changes": [
        {"kind": "collection", "collectionId": COLLECTION, "name": "Weekend", "iconKey": "fire",
         "isDefault": False, "deleted": False, "version": 2, "changedAt": instant()},
        {"kind": "membership", "collectionId": COLLECTION, "recipeId": RECIPE, "isMember": True,
         "deleted": False, "version": 3, "changedAt": instant(1)}],
        "nextCursor": "c9", "hasMore": False}
    write("sync_collections", "page", selected(0, compact(page)))
    push = {"results": [{"operationId": OPERATION, "kind": "setMembership", "collectionId": COLLECTION,
                         "recipeId": RECIPE, "version": 3}]}
    write("sync_collections", "push", selected(2, compact(push)))
    write("sync_collections", "problem", problem(3, "Too many collections."))


def snapshot():
    return {"name": "Garden party", "servingAt": instant(8), "cookingCapacity": 2,
            "preparationCapacity": 1,
            "preparationStations": [{"lane": 0, "name": "Board"}],
            "recipeIds": [RECIPE],
            "grills": [{"profileId": "kettle", "name": "Kettle", "cookingZones": 2, "heatingMinutes": 15,
                        "targetTemperatureCelsius": 220,
                        "zoneTargetTemperaturesCelsius": [{"zone": 1, "targetTemperatureCelsius": 180}]}],
            "recipeAssignments": [{"recipeId": RECIPE, "grillProfileId": "kettle", "grillZone": 1}],
            "clientCreatedAt": instant(), "clientUpdatedAt": instant(1)}


def grill_events():
    page = {"changes": [
        {"eventId": EVENT, "deleted": False, "snapshot": snapshot(), "version": 2, "changedAt": instant()},
        {"eventId": "4e5f6a7b-8c9d-4e0f-9a1b-2c3d4e5f6a7b", "deleted": True, "snapshot": None,
         "version": 5, "changedAt": instant(1)}],
        "nextCursor": "c3", "hasMore": True}
    write("sync_grill_events", "page", selected(0, compact(page)))
    push = {"results": [{"operationId": OPERATION, "kind": "deleteEvent", "eventId": EVENT,
                         "version": 3, "deleted": True}]}
    write("sync_grill_events", "push", selected(2, compact(push)))
    write("sync_grill_events", "problem", problem(1, "Version conflict."))
    write("grill_event_snapshot", "full.json", compact(snapshot()))
    bare = {"name": "Quick", "servingAt": instant(), "cookingCapacity": 1, "preparationStations": [],
            "recipeIds": [], "grills": [], "recipeAssignments": [],
            "clientCreatedAt": instant(), "clientUpdatedAt": instant()}
    write("grill_event_snapshot", "bare.json", compact(bare))
    bare["servingAt"] = "+010000-01-01T00:00:00.000Z"
    write("grill_event_snapshot", "far_year.json", compact(bare))


def profile():
    body = {"displayName": "Grill Master", "locale": "hu", "measurementSystem": "metric", "version": 3,
            "updatedAt": instant()}
    write("profile", "get", selected(0, compact(body)))
    body["displayName"] = None
    body["measurementSystem"] = "imperial"
    write("profile", "update_unnamed", selected(2, compact(body)))
    write("profile", "problem", problem(1, "Version mismatch."))


def export():
    server = {"formatId": "pyrello-account-export-server-v1", "parentFormatId": "pyrello-account-export-v1",
              "favorites": [{"recipeId": "recipe-1"}], "profile": {"displayName": "Grill Master"}}
    write("export_server_component", "server", selected(0, compact(server)))
    device = {"formatId": "pyrello-account-export-device-v1", "parentFormatId": "pyrello-account-export-v1",
              "records": {"cookLogs": []}}
    write("export_server_component", "device", selected(1, compact(device)))
    write("export_server_component", "wrong_format", selected(0, b'{"formatId":"other"}'))


def notifications():
    for index, payload in enumerate(["cook-timer:timer-1", "probe-target:session.2", "timing-plan:recipe_3",
                                     "grill-event:" + EVENT, "grill-event:", "cook-timer:-bad"]):
        write("notification_launch", "payload_%d" % index, selected(1, payload.encode()))
    write("notification_launch", "none", b"\x00")


def probes():
    probe = {"serialNumber": "10005A3F", "displayName": "", "connectionState": "connected",
             "batteryState": "okay", "signalStrengthDbm": -61, "coreCelsius": 54.5, "ambientCelsius": 180.25,
             "measuredAtEpochMillis": 1777631400000, "receivedAtEpochMillis": 1777631400250}
    diagnostics = {"adapterVersion": "1.2.0", "appVersion": "0.1.0", "platform": "linux",
                   "platformVersion": "6.1", "isBleSupported": True, "isBluetoothEnabled": None,
                   "isSdkStarted": True, "isServiceBound": True, "isDiscoveryRequested": False,
                   "isPermissionRequestInFlight": False, "dataEventCount": 12,
                   "lastDataEventAtEpochMillis": 1777631400250}
    write("probe_bridge", "full.json", compact({"permissionState": "granted", "isScanning": True,
                                                "probes": [probe], "diagnostics": diagnostics}))
    write("probe_bridge", "bare.json", compact({"permissionState": "unsupported", "isScanning": False,
                                                "probes": [], "diagnostics": None}))
    probe["measuredAtEpochMillis"] = 8640000000000001
    write("probe_bridge", "far_time.json", compact({"permissionState": "denied", "isScanning": False,
                                                    "probes": [probe]}))


def photo_keys():
    digest = hashlib.sha256(b"log-1").hexdigest()[:24]
    write("photo_key", "managed", selected(0, ("cook_log_photos/%s/%s.jpg" % (digest, OPERATION)).encode()))
    write("photo_key", "traversal", selected(0, ("cook_log_photos/../%s.jpg" % OPERATION).encode()))
    write("photo_key", "absolute", selected(0, b"/etc/passwd"))
    write("photo_key", "utf16", selected(1, "cook_log_photos/a/b.jpg".encode("utf-16-le")))


def id_tokens():
    def b64(data):
        import base64
        return base64.urlsafe_b64encode(data).rstrip(b"=").decode()

    header = b64(compact({"alg": "RS256", "kid": "k1", "typ": "JWT"}))
    claims = {"iss": "https://id.example.test", "aud": "pyrello-desktop", "sub": "user-1",
              "exp": 1767229200, "iat": 1767225600, "nonce": "n-0S6_WzA2Mj", "auth_time": 1767225500}
    token = "%s.%s.%s" % (header, b64(compact(claims)), b64(b"\x01" * 256))
    keys = {"keys": [{"kty": "RSA", "kid": "k1", "use": "sig", "alg": "RS256",
                      "n": b64(b"\xc1" + b"\x07" * 255), "e": "AQAB"},
                     {"kty": "EC", "kid": "k2", "use": "sig", "crv": "P-256",
                      "x": b64(b"\x11" * 32), "y": b64(b"\x22" * 32)}]}
    write("id_token", "rs256", selected(0, (token + "\n").encode() + compact(keys)))
    es_header = b64(compact({"alg": "ES256", "kid": "k2"}))
    write("id_token", "es256", selected(0, ("%s.%s.%s\n" % (es_header, b64(compact(claims)), b64(b"\x02" * 64))).encode()
                                        + compact(keys)))
    write("id_token", "none_alg", selected(0, (b64(b'{"alg":"none"}') + "." + b64(compact(claims)) + ".\n").encode()))
    write("id_token", "claims", selected(1, compact(claims)))
    claims["aud"] = ["pyrello-desktop", "other"]
    claims["azp"] = "pyrello-desktop"
    write("id_token", "claims_azp", selected(1, compact(claims)))


if __name__ == "__main__":
    for make in (content, favorites, collections, grill_events, profile, export, notifications, probes,
                 photo_keys, id_tokens):
        make()
