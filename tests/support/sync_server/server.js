'use strict';
// A loopback stand-in for the account sync API, for tests. Plain Node (no
// packages). It binds 127.0.0.1 only, on free ports, prints one JSON line
// {"port":P,"otherPort":Q} on stdout, and exits by itself after its lifetime,
// on SIGTERM, or when its standard input closes (the test that started it is
// gone). "otherPort" is a second listener that stands for another origin: it
// answers every request with 200 {} and logs it.
//
// Control (on the main port, not logged):
//   POST /__control/tokens   {"token","account","scopes":[...],"expiresInSeconds"?}
//   POST /__control/identity-provider {"issuer","audience"}: also accept that
//                            provider's RS256 JWT access tokens for that audience
//                            (account = sub, scopes = scope), checked against its JWKS
//   POST /__control/faults   {"method","path" (prefix),"times"?, ...} (see applyFault)
//   GET  /__control/requests the request log: listener, method, path, query
//                            (raw), headers, body (raw UTF-8), in arrival order
//   POST /__control/changes  {"account","area","count"}: appends `count` changes made
//                            elsewhere to the account's "favorites", "collections" or
//                            "grillEvents" log (new favorites, new folders, deletions
//                            of events this device never had)
//   POST /__control/reset    forgets the log and the faults ({"all":true}: also
//                            tokens, devices and every account's data)
//
// Sync semantics: per-account change logs read through opaque cursors that
// contain "+", "/" and "="; pushes idempotent by operation id; devices bound
// to one account (409 for another's id, 410 on every request after
// revocation); grill events with optimistic concurrency (any mismatch answers
// 409 for the whole batch and applies nothing); one profile per account
// (version 1 with no display name at first) replaced by PUT only when its
// "expectedVersion" is the current version (409 otherwise).

const crypto = require('node:crypto');
const http = require('node:http');

const {listenOnLoopback, serveUntilDone} = require('../node/lifetime.cjs');

const maxRequestBytes = 8 * 1024 * 1024;
const maxLoggedRequests = 100000;

let tokens = new Map(); // token -> {account, scopes:Set, expiresAt|null}
let devices = new Map(); // deviceId -> {account, platform, displayName, createdAt, updatedAt, revoked}
let accounts = new Map(); // account -> area data
let faults = [];
let requestLog = [];
let erasedAccounts = new Set(); // accounts deleted by DELETE /api/v1/account

function accountData(account) {
  if (!accounts.has(account)) {
    accounts.set(account, {
      favorites: {log: [], operations: new Map(), version: 0},
      collections: {log: [], operations: new Map(), version: 0},
      grillEvents: {log: [], operations: new Map(), events: new Map()},
      profile: {displayName: null, locale: 'en', measurementSystem: 'metric', version: 1,
                updatedAt: profileTime()},
    });
  }
  return accounts.get(account);
}

// ---- HTTP helpers ----------------------------------------------------------

class HttpError extends Error {
  constructor(status, detail) {
    super(detail);
    this.status = status;
  }
}

function problem(status, detail) {
  return {status, json: {type: 'about:blank', title: http.STATUS_CODES[status] || 'Error', status, detail}};
}

function readBody(request) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    let size = 0;
    request.on('data', (chunk) => {
      size += chunk.length;
      if (size > maxRequestBytes) {
        reject(new HttpError(413, 'Request body is too large.'));
        request.destroy();
        return;
      }
      chunks.push(chunk);
    });
    request.on('end', () => resolve(Buffer.concat(chunks)));
    request.on('error', reject);
  });
}

function logRequest(listener, request, body) {
  if (requestLog.length >= maxLoggedRequests) {
    return;
  }
  const url = request.url || '';
  const q = url.indexOf('?');
  requestLog.push({
    listener,
    method: request.method,
    path: q >= 0 ? url.slice(0, q) : url,
    query: q >= 0 ? url.slice(q + 1) : '',
    headers: request.headers,
    body: body.toString('utf8'),
  });
}

function parseJson(body) {
  try {
    return JSON.parse(body.toString('utf8'));
  } catch {
    throw new HttpError(400, 'The body is not JSON.');
  }
}

const uuidPattern = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;
function isUuid(value) {
  return typeof value === 'string' && uuidPattern.test(value) && !/^[0-]+$/.test(value);
}
function check(condition, detail) {
  if (!condition) {
    throw new HttpError(400, detail);
  }
}

// ---- auth and devices -------------------------------------------------------

// The identity provider whose JWT access tokens are accepted beside the
// static tokens: {issuer, audience, keys (its JWKS, fetched when first needed
// and again for an unknown kid)}.
let trustedProvider = null;

async function providerKeys(refetch) {
  if (!trustedProvider.keys || refetch) {
    const discovery = await (await fetch(`${trustedProvider.issuer}/.well-known/openid-configuration`)).json();
    trustedProvider.keys = (await (await fetch(discovery.jwks_uri)).json()).keys || [];
  }
  return trustedProvider.keys;
}

// {account, scopes, expiresAt} of a valid RS256 access token of the trusted
// provider for its audience; undefined otherwise.
async function providerTokenEntry(token) {
  const parts = token.split('.');
  if (!trustedProvider || parts.length !== 3) {
    return undefined;
  }
  try {
    const header = JSON.parse(Buffer.from(parts[0], 'base64url').toString('utf8'));
    const claims = JSON.parse(Buffer.from(parts[1], 'base64url').toString('utf8'));
    if (header.alg !== 'RS256') {
      return undefined;
    }
    let jwk = (await providerKeys(false)).find((key) => key.kid === header.kid && key.kty === 'RSA');
    if (!jwk) {
      jwk = (await providerKeys(true)).find((key) => key.kid === header.kid && key.kty === 'RSA');
    }
    const signed = crypto.verify('sha256', Buffer.from(`${parts[0]}.${parts[1]}`),
                                 crypto.createPublicKey({key: jwk, format: 'jwk'}), Buffer.from(parts[2], 'base64url'));
    const audiences = Array.isArray(claims.aud) ? claims.aud : [claims.aud];
    if (!signed || claims.iss !== trustedProvider.issuer || !audiences.includes(trustedProvider.audience) ||
        typeof claims.sub !== 'string' || typeof claims.exp !== 'number') {
      return undefined;
    }
    return {account: claims.sub, scopes: new Set(String(claims.scope || '').split(' ')), expiresAt: claims.exp * 1000};
  } catch {
    return undefined;
  }
}

async function authorize(request, scope) {
  const header = request.headers['authorization'] || '';
  const match = /^Bearer (.+)$/.exec(header);
  const entry = match ? (tokens.get(match[1]) ?? await providerTokenEntry(match[1])) : undefined;
  if (!entry || (entry.expiresAt !== null && Date.now() >= entry.expiresAt)) {
    throw new HttpError(401, 'The access token is missing, unknown or expired.');
  }
  if (erasedAccounts.has(entry.account)) {
    throw new HttpError(401, 'The account was deleted.');
  }
  if (!entry.scopes.has(scope)) {
    throw new HttpError(403, `The access token lacks the scope ${scope}.`);
  }
  return entry.account;
}

// The device must be this account's and not revoked.
function checkDevice(account, deviceId) {
  check(isUuid(deviceId), 'deviceId must be a UUID.');
  const device = devices.get(deviceId.toLowerCase());
  if (!device) {
    throw new HttpError(400, 'The device is not registered.');
  }
  if (device.account !== account) {
    throw new HttpError(409, 'The device belongs to another account.');
  }
  if (device.revoked) {
    throw new HttpError(410, 'The device was revoked.');
  }
}

function deviceJson(id, device) {
  return {deviceId: id, displayName: device.displayName, platform: device.platform,
          createdAt: device.createdAt, updatedAt: device.updatedAt};
}

function registerDevice(account, deviceId, body) {
  const payload = parseJson(body);
  check(isUuid(deviceId), 'deviceId must be a UUID.');
  check(typeof payload.platform === 'string' && payload.platform.length > 0, 'platform must be a non-empty string.');
  check('displayName' in payload && (payload.displayName === null || typeof payload.displayName === 'string'),
          'displayName must be a string or null.');
  const key = deviceId.toLowerCase();
  const existing = devices.get(key);
  const now = new Date().toISOString();
  if (existing && existing.account !== account) {
    throw new HttpError(409, 'The device belongs to another account.');
  }
  if (existing && existing.revoked) {
    throw new HttpError(410, 'The device was revoked.');
  }
  const device = existing || {account, createdAt: now, revoked: false};
  Object.assign(device, {platform: payload.platform, displayName: payload.displayName, updatedAt: now});
  devices.set(key, device);
  return {status: 200, json: deviceJson(deviceId, device)};
}

function revokeDevice(account, deviceId) {
  const device = isUuid(deviceId) ? devices.get(deviceId.toLowerCase()) : undefined;
  if (!device || device.account !== account) {
    throw new HttpError(404, 'No such device.');
  }
  if (device.revoked) {
    throw new HttpError(410, 'The device was already revoked.');
  }
  device.revoked = true;
  device.updatedAt = new Date().toISOString();
  return {status: 204, text: ''};
}

function listDevices(account) {
  const list = [];
  for (const [id, device] of devices) {
    if (device.account === account && !device.revoked) {
      list.push(deviceJson(id, device));
    }
  }
  return {status: 200, json: {devices: list}};
}

// ---- change logs --------------------------------------------------------------

// Opaque, and made to hold "+", "/" and "=" so that a client that does not
// encode its query in full loses it.
function cursorFor(position) {
  return `p+${position}/c=${Buffer.from(String(position)).toString('base64')}`;
}
function positionOf(cursor) {
  const match = /^p\+(\d+)\/c=/.exec(cursor);
  if (!match) {
    throw new HttpError(400, 'Unknown cursor.');
  }
  return Number(match[1]);
}

function pageOf(area, account, query) {
  checkDevice(account, query.get('deviceId'));
  const limit = Number(query.get('limit'));
  check(Number.isInteger(limit) && limit >= 1 && limit <= 1000, 'limit must be an integer from 1 to 1000.');
  const cursor = query.get('cursor');
  const start = cursor === null ? 0 : positionOf(cursor);
  const changes = area.log.slice(start, start + limit);
  const end = start + changes.length;
  return {status: 200, json: {changes, nextCursor: cursorFor(end), hasMore: end < area.log.length}};
}

function pushEnvelope(account, body) {
  const payload = parseJson(body);
  check(payload && typeof payload === 'object', 'The body must be an object.');
  checkDevice(account, payload.deviceId);
  check(isUuid(payload.batchId), 'batchId must be a UUID.');
  check(Array.isArray(payload.operations) && payload.operations.length >= 1 && payload.operations.length <= 100,
          'operations must hold 1 to 100 entries.');
  for (const operation of payload.operations) {
    check(operation && typeof operation === 'object' && typeof operation.operationId === 'string' &&
            operation.operationId.length > 0, 'operationId must be a non-empty string.');
  }
  return payload.operations;
}

// A replayed operation id gets its first result again, and nothing changes.
function once(area, operation, apply) {
  if (!area.operations.has(operation.operationId)) {
    area.operations.set(operation.operationId, apply());
  }
  return area.operations.get(operation.operationId);
}

function pushFavorites(account, body) {
  const area = accountData(account).favorites;
  const operations = pushEnvelope(account, body);
  for (const operation of operations) {
    check(typeof operation.recipeId === 'string' && operation.recipeId.length > 0, 'recipeId must be a string.');
    check(typeof operation.favorite === 'boolean', 'favorite must be a boolean.');
  }
  const results = operations.map((operation) => once(area, operation, () => {
    area.version += 1;
    const changedAt = new Date().toISOString();
    area.log.push({recipeId: operation.recipeId, favorite: operation.favorite, version: area.version, changedAt});
    return {operationId: operation.operationId, recipeId: operation.recipeId,
            favorite: operation.favorite, version: area.version};
  }));
  return {status: 200, json: {results}};
}

function pushCollections(account, body) {
  const area = accountData(account).collections;
  const operations = pushEnvelope(account, body);
  for (const operation of operations) {
    check(['upsertCollection', 'deleteCollection', 'setMembership'].includes(operation.kind),
            'kind must be a supported recipe collection operation.');
    check(isUuid(operation.collectionId), 'collectionId must be a UUID.');
    check(operation.kind !== 'setMembership' ||
            (isUuid(operation.recipeId) && typeof operation.isMember === 'boolean'),
            'A membership needs recipeId and isMember.');
    check(operation.kind !== 'upsertCollection' || typeof operation.name === 'string',
            'An upsert needs a name.');
  }
  const results = operations.map((operation) => once(area, operation, () => {
    area.version += 1;
    const changedAt = new Date().toISOString();
    let change;
    if (operation.kind === 'setMembership') {
      change = {kind: 'membership', collectionId: operation.collectionId, recipeId: operation.recipeId,
                isMember: operation.isMember, deleted: !operation.isMember};
    } else if (operation.kind === 'deleteCollection') {
      change = {kind: 'collection', collectionId: operation.collectionId, deleted: true};
    } else {
      change = {kind: 'collection', collectionId: operation.collectionId, name: operation.name,
                iconKey: operation.iconKey ?? null, isDefault: operation.isDefault ?? false, deleted: false};
    }
    area.log.push({...change, version: area.version, changedAt});
    const result = {operationId: operation.operationId, kind: operation.kind,
                    collectionId: operation.collectionId, version: area.version};
    if (operation.recipeId !== undefined) {
      result.recipeId = operation.recipeId;
    }
    return result;
  }));
  return {status: 200, json: {results}};
}

function pushGrillEvents(account, body) {
  const area = accountData(account).grillEvents;
  const operations = pushEnvelope(account, body);
  // Every operation is checked against the versions as the batch would leave
  // them; one mismatch refuses the whole batch.
  const versions = new Map();
  const versionOf = (eventId) => versions.has(eventId) ? versions.get(eventId)
                                                       : (area.events.get(eventId)?.version ?? 0);
  for (const operation of operations) {
    if (area.operations.has(operation.operationId)) {
      continue;
    }
    check(['upsertEvent', 'deleteEvent'].includes(operation.kind), 'kind must be a supported grill event operation.');
    check(isUuid(operation.eventId), 'eventId must be a UUID.');
    check(Number.isInteger(operation.expectedVersion) && operation.expectedVersion >= 0,
            'expectedVersion must be a non-negative integer.');
    const upsert = operation.kind === 'upsertEvent';
    check(upsert === (operation.snapshot !== undefined && operation.snapshot !== null) &&
            (!upsert || typeof operation.snapshot === 'object'), 'snapshot must be present exactly for an upsert.');
    const current = versionOf(operation.eventId);
    const deleted = area.events.get(operation.eventId)?.deleted ?? false;
    if (operation.expectedVersion !== current || (!upsert && (current < 1 || deleted))) {
      throw new HttpError(409, `Event ${operation.eventId} is at version ${current}.`);
    }
    versions.set(operation.eventId, current + 1);
  }
  const results = operations.map((operation) => once(area, operation, () => {
    const deleted = operation.kind === 'deleteEvent';
    const version = (area.events.get(operation.eventId)?.version ?? 0) + 1;
    const snapshot = deleted ? null : operation.snapshot;
    area.events.set(operation.eventId, {version, snapshot, deleted});
    const change = {eventId: operation.eventId, deleted, version, changedAt: new Date().toISOString()};
    if (!deleted) {
      change.snapshot = snapshot;
    }
    area.log.push(change);
    return {operationId: operation.operationId, kind: operation.kind, eventId: operation.eventId, version, deleted};
  }));
  return {status: 200, json: {results}};
}

// ---- profile -------------------------------------------------------------------

// Whole seconds, as the device keeps them.
function profileTime() {
  return new Date().toISOString().replace(/\.\d{3}Z$/, 'Z');
}

function codePoints(text) {
  return [...text].length;
}

function putProfile(account, body) {
  const payload = parseJson(body);
  check(payload && typeof payload === 'object' && !Array.isArray(payload), 'The body must be an object.');
  const name = payload.displayName;
  check('displayName' in payload && (name === null || (typeof name === 'string' && name.length > 0 &&
        name.trim() === name && codePoints(name) <= 100)), 'displayName must be null or 1 to 100 trimmed characters.');
  check(typeof payload.locale === 'string' && payload.locale.length >= 2 && payload.locale.length <= 35,
        'locale must be a string of 2 to 35 characters.');
  check(['metric', 'imperial'].includes(payload.measurementSystem), 'measurementSystem must be metric or imperial.');
  check(Number.isInteger(payload.expectedVersion) && payload.expectedVersion >= 1,
        'expectedVersion must be a positive integer.');
  const data = accountData(account);
  if (payload.expectedVersion !== data.profile.version) {
    throw new HttpError(409, `The profile is at version ${data.profile.version}.`);
  }
  data.profile = {displayName: name, locale: payload.locale, measurementSystem: payload.measurementSystem,
                  version: data.profile.version + 1, updatedAt: profileTime()};
  return {status: 200, json: {...data.profile}};
}

// ---- account erasure ---------------------------------------------------------

// The phrase the client sends to confirm an account deletion (the same build
// constant as the client's).
const erasureConfirmationPhrase = 'DELETE MY ACCOUNT';

// Deletes the account's data and devices; every later token of it is refused.
function eraseAccount(account, body) {
  const payload = parseJson(body);
  check(payload && payload.confirmation === erasureConfirmationPhrase, 'The confirmation phrase is wrong.');
  accounts.delete(account);
  for (const [id, device] of [...devices.entries()]) {
    if (device.account === account) {
      devices.delete(id);
    }
  }
  erasedAccounts.add(account);
  return {status: 200, json: {status: 'primary-erased-backup-pending'},
          headers: {'content-type': 'application/json; charset=utf-8', 'cache-control': 'private, no-store',
                    'x-content-type-options': 'nosniff'}};
}

// ---- account export ---------------------------------------------------------

// The server copy of an account: its profile, favorites, folders and grill
// events as the logs hold them, with the headers a protected download carries
// and the SHA-256 of the exact bytes. Export faults (on this path):
//   exportHeaders: {name: value | null}   replace or (null) drop response headers
//   exportDigest: "hex"                    send this digest instead of the body's
//   exportUpperCaseDigest: true            the body's digest in capitals
//   exportPadTo: N                         trailing blanks up to exactly N bytes,
//                                          before the digest is taken
function exportServerComponent(account, fault) {
  const data = accountData(account);
  const component = {
    formatId: 'pyrello-account-export-server-v1',
    parentFormatId: 'pyrello-account-export-v1',
    account,
    profile: data.profile,
    favorites: data.favorites.log,
    recipeCollections: data.collections.log,
    grillEvents: [...data.grillEvents.events.values()],
    devices: [...devices.entries()].filter(([, device]) => device.account === account)
                                   .map(([id, device]) => deviceJson(id, device)),
  };
  let bytes = Buffer.from(JSON.stringify(component), 'utf8');
  if (fault && fault.exportPadTo !== undefined) {
    bytes = Buffer.concat([bytes, Buffer.alloc(Math.max(0, fault.exportPadTo - bytes.length), ' ')]);
  }
  let digest = crypto.createHash('sha256').update(bytes).digest('hex');
  if (fault && fault.exportUpperCaseDigest) {
    digest = digest.toUpperCase();
  }
  if (fault && typeof fault.exportDigest === 'string') {
    digest = fault.exportDigest;
  }
  const headers = {
    'content-type': 'application/json; charset=utf-8',
    'cache-control': 'private, no-store',
    'x-content-type-options': 'nosniff',
    'x-content-sha256': digest,
  };
  for (const [name, value] of Object.entries((fault && fault.exportHeaders) || {})) {
    if (value === null) {
      delete headers[name];
    } else {
      headers[name] = value;
    }
  }
  return {status: 200, text: bytes.toString('utf8'), bytes, headers};
}

// ---- routing ----------------------------------------------------------------

async function route(request, url, body, fault) {
  const path = url.pathname;
  const method = request.method;
  if (path === '/api/v1/account/export/server-component') {
    if (method !== 'GET') {
      throw new HttpError(405, 'Method not allowed.');
    }
    return exportServerComponent(await authorize(request, 'account:export'), fault);
  }
  const devicePath = /^\/api\/v1\/sync\/devices\/([^/]+)$/.exec(path);
  if (path === '/api/v1/sync/devices' && method === 'GET') {
    return listDevices(await authorize(request, 'favorites:sync'));
  }
  if (devicePath && method === 'PUT') {
    return registerDevice(await authorize(request, 'favorites:sync'), decodeURIComponent(devicePath[1]), body);
  }
  if (devicePath && method === 'DELETE') {
    return revokeDevice(await authorize(request, 'favorites:sync'), decodeURIComponent(devicePath[1]));
  }
  if (path === '/api/v1/profile') {
    if (method === 'GET') {
      return {status: 200, json: {...accountData(await authorize(request, 'profile:read')).profile}};
    }
    if (method === 'PUT') {
      return putProfile(await authorize(request, 'profile:write'), body);
    }
    throw new HttpError(405, 'Method not allowed.');
  }
  if (path === '/api/v1/account' && method === 'DELETE') {
    return eraseAccount(await authorize(request, 'account:delete'), body);
  }
  const areas = {
    favorites: ['favorites:sync', 'favorites', pushFavorites],
    'recipe-collections': ['collections:sync', 'collections', pushCollections],
    'grill-events': ['events:sync', 'grillEvents', pushGrillEvents],
  };
  const areaPath = /^\/api\/v1\/sync\/(favorites|recipe-collections|grill-events)\/(changes|push)$/.exec(path);
  if (areaPath) {
    const [scope, key, push] = areas[areaPath[1]];
    const account = await authorize(request, scope);
    if (areaPath[2] === 'changes' && method === 'GET') {
      return pageOf(accountData(account)[key], account, url.searchParams);
    }
    if (areaPath[2] === 'push' && method === 'POST') {
      return push(account, body);
    }
    throw new HttpError(405, 'Method not allowed.');
  }
  throw new HttpError(404, 'Not found.');
}

// ---- faults -------------------------------------------------------------------

function takeFault(method, path) {
  const index = faults.findIndex((fault) => (fault.method === '*' || fault.method === method) &&
                                            path.startsWith(fault.path) && fault.times > 0);
  if (index < 0) {
    return undefined;
  }
  const fault = faults[index];
  fault.times -= 1;
  if (fault.times <= 0) {
    faults.splice(index, 1);
  }
  return fault;
}

// Changes a handler's JSON answer as the fault asks.
function transformJson(fault, json, query) {
  if (!json || typeof json !== 'object') {
    return json;
  }
  if (fault.reverseResults && Array.isArray(json.results)) {
    json.results.reverse();
  }
  if (fault.dropLastResult && Array.isArray(json.results)) {
    json.results.pop();
  }
  if (fault.repeatCursor) {
    json.nextCursor = query.get('cursor') ?? cursorFor(0);
    json.hasMore = true;
  }
  if (fault.hasMoreForever) {
    json.hasMore = true;
  }
  if (fault.upperCaseDeviceId && typeof json.deviceId === 'string') {
    json.deviceId = json.deviceId.toUpperCase();
  }
  if (fault.duplicateFirstDevice && Array.isArray(json.devices) && json.devices.length > 0) {
    json.devices.push({...json.devices[0]});
  }
  if (fault.set && typeof fault.set === 'object') {
    Object.assign(json, fault.set);
  }
  return json;
}

function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

// Answers `outcome` ({status, json | text, headers?}) as the fault (if any) says:
//   respond: {status, json | body | headers}   answer this instead of the handler
//                                              (with "applied": true the handler runs
//                                              first, so its change is kept and its
//                                              answer lost)
//   replace: [[from, to], ...]                 textual replacements in the body
//   padTo: N                                   trailing blanks up to exactly N bytes
//   headDelayMs: T                             wait before the head
//   stallAfterBytes: K                         send K body bytes, then nothing
//   closeAfterBytes: K                         send K body bytes, then drop the connection
//   dripBytes: K, dripIntervalMs: T            send the body in slices with gaps
//   redirectTo: "other" | URL, status?         3xx with Location (the other listener
//                                              on the same path and query)
//   responseHeaders: {name: value | null}      replace or (null) drop headers of the answer
// and the JSON transforms of transformJson.
async function send(response, request, url, outcome, fault, otherPort) {
  let status = outcome.status;
  let headers = {'content-type': 'application/json', ...(outcome.headers || {})};
  if (outcome.headers && !('content-type' in outcome.headers)) {
    delete headers['content-type']; // a handler that drops it means it
  }
  let text = outcome.text ?? (outcome.json === undefined ? '' : JSON.stringify(outcome.json));
  if (fault) {
    if (fault.redirectTo) {
      const target = fault.redirectTo === 'other' ? `http://127.0.0.1:${otherPort}${request.url}` : fault.redirectTo;
      status = fault.status || 302;
      headers = {location: target, 'content-type': 'application/json'};
      text = '{}';
    } else if (fault.respond) {
      status = fault.respond.status ?? 200;
      headers = {'content-type': 'application/json', ...(fault.respond.headers || {})};
      text = fault.respond.body !== undefined ? fault.respond.body
                                              : (fault.respond.json === undefined ? '' : JSON.stringify(fault.respond.json));
    } else if (outcome.json !== undefined) {
      text = JSON.stringify(transformJson(fault, outcome.json, url.searchParams));
    }
    for (const [from, to] of fault.replace || []) {
      text = text.split(from).join(to);
    }
  }
  let bytes = outcome.bytes && !(fault && (fault.redirectTo || fault.respond || fault.replace)) ? outcome.bytes
                                                                                                : Buffer.from(text, 'utf8');
  if (fault && fault.padTo !== undefined) {
    bytes = Buffer.concat([bytes, Buffer.alloc(Math.max(0, fault.padTo - bytes.length), ' ')]);
  }
  if (fault && fault.headDelayMs) {
    await sleep(fault.headDelayMs);
  }
  if (response.destroyed) {
    return;
  }
  for (const [name, value] of Object.entries((fault && fault.responseHeaders) || {})) {
    if (value === null) {
      delete headers[name];
    } else {
      headers[name] = value;
    }
  }
  headers['content-length'] = String(bytes.length);
  response.writeHead(status, headers);
  if (fault && fault.stallAfterBytes !== undefined) {
    response.write(bytes.subarray(0, fault.stallAfterBytes));
    return; // the socket closes when the client gives up or the server ends
  }
  if (fault && fault.closeAfterBytes !== undefined) {
    response.write(bytes.subarray(0, fault.closeAfterBytes), () => response.socket?.destroy());
    return;
  }
  if (fault && fault.dripBytes) {
    for (let offset = 0; offset < bytes.length && !response.destroyed; offset += fault.dripBytes) {
      response.write(bytes.subarray(offset, offset + fault.dripBytes));
      await sleep(fault.dripIntervalMs || 100);
    }
    response.end();
    return;
  }
  response.end(bytes);
}

// ---- control ------------------------------------------------------------------

function control(request, url, body) {
  const path = url.pathname;
  if (path === '/__control/tokens' && request.method === 'POST') {
    const payload = parseJson(body);
    check(typeof payload.token === 'string' && typeof payload.account === 'string' && Array.isArray(payload.scopes),
            'token, account and scopes are required.');
    const expiresAt = payload.expiresInSeconds === undefined ? null : Date.now() + payload.expiresInSeconds * 1000;
    tokens.set(payload.token, {account: payload.account, scopes: new Set(payload.scopes), expiresAt});
    return {status: 204, text: ''};
  }
  if (path === '/__control/identity-provider' && request.method === 'POST') {
    const payload = parseJson(body);
    check(typeof payload.issuer === 'string' && typeof payload.audience === 'string',
            'issuer and audience are required.');
    trustedProvider = {issuer: payload.issuer, audience: payload.audience, keys: null};
    return {status: 204, text: ''};
  }
  if (path === '/__control/faults' && request.method === 'POST') {
    const payload = parseJson(body);
    check(typeof payload.path === 'string', 'path is required.');
    faults.push({method: payload.method || '*', times: payload.times ?? 1, ...payload});
    return {status: 204, text: ''};
  }
  if (path === '/__control/requests' && request.method === 'GET') {
    return {status: 200, json: {requests: requestLog}};
  }
  if (path === '/__control/changes' && request.method === 'POST') {
    const payload = parseJson(body);
    check(typeof payload.account === 'string' && ['favorites', 'collections', 'grillEvents'].includes(payload.area) &&
            Number.isInteger(payload.count) && payload.count >= 0, 'account, area and count are required.');
    const area = accountData(payload.account)[payload.area];
    const changedAt = new Date().toISOString();
    for (let i = 0; i < payload.count; i += 1) {
      if (payload.area === 'favorites') {
        area.version += 1;
        area.log.push({recipeId: `elsewhere-${area.version}`, favorite: true, version: area.version, changedAt});
      } else if (payload.area === 'collections') {
        area.version += 1;
        area.log.push({kind: 'collection', collectionId: crypto.randomUUID(), name: `Folder ${area.version}`,
                       iconKey: null, isDefault: false, deleted: false, version: area.version, changedAt});
      } else {
        area.log.push({eventId: crypto.randomUUID(), deleted: true, version: 1, changedAt});
      }
    }
    return {status: 204, text: ''};
  }
  if (path === '/__control/reset' && request.method === 'POST') {
    const payload = body.length ? parseJson(body) : {};
    requestLog = [];
    faults = [];
    if (payload.all) {
      trustedProvider = null;
      tokens = new Map();
      devices = new Map();
      accounts = new Map();
      erasedAccounts = new Set();
    }
    return {status: 204, text: ''};
  }
  throw new HttpError(404, 'Unknown control call.');
}

// ---- servers ------------------------------------------------------------------

async function main() {
  let otherPort = 0;
  const api = http.createServer(async (request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    let body = Buffer.alloc(0);
    let outcome;
    let fault;
    try {
      body = await readBody(request);
      if (url.pathname.startsWith('/__control/')) {
        await send(response, request, url, control(request, url, body), undefined, otherPort);
        return;
      }
      logRequest('main', request, body);
      fault = takeFault(request.method, url.pathname);
      if (fault && fault.applied && fault.respond) {
        await route(request, url, body, fault);
      }
      outcome = fault && (fault.respond || fault.redirectTo) ? {status: 200, text: ''}
                                                            : await route(request, url, body, fault);
    } catch (error) {
      outcome = error instanceof HttpError ? problem(error.status, error.message) : problem(500, 'Internal error.');
    }
    try {
      await send(response, request, url, outcome, fault, otherPort);
    } catch {
      response.destroy();
    }
  });
  const other = http.createServer(async (request, response) => {
    const body = await readBody(request).catch(() => Buffer.alloc(0));
    logRequest('other', request, body);
    response.writeHead(200, {'content-type': 'application/json'});
    response.end('{}');
  });
  const port = await listenOnLoopback(api);
  otherPort = await listenOnLoopback(other);
  serveUntilDone([api, other], {port, otherPort});
}

main().catch((error) => {
  process.stderr.write(`sync test server failed: ${error.message}\n`);
  process.exit(1);
});
