// A loopback OpenID Connect provider for tests (the npm package oidc-provider,
// pinned in package-lock.json). It binds 127.0.0.1 only, on a free port, prints
// one JSON line {"port":P,"issuer":"http://127.0.0.1:P"} on stdout, and exits by
// itself after its lifetime, on SIGTERM, or when its standard input closes (the
// test that started it is gone).
//
// Options: --lifetime-seconds N (at most 3600), --no-par (pushed authorization
// requests off).
//
// Keys are generated at start: one RSA key (RS256, PS256) and one P-256 key
// (ES256). Clients, all public native clients with loopback redirects on any
// port and refresh tokens:
//   pyrello-rs256, pyrello-ps256, pyrello-es256   ID tokens signed with that algorithm
//   pyrello-short                                 RS256, access tokens that live 30 s
//   pyrello-brief                                 RS256, access tokens that live 1 s
// Access tokens are JWTs (RS256) for the audience "pyrello-api" carrying the
// granted API scopes in "scope"; they live an hour except for those two.
//
// Scripted login: the interaction route /interaction/<uid> signs the preset
// account in and grants every requested scope without any page, so a test
// browser only follows redirects (keeping cookies) until it reaches the
// loopback redirect.
//
// Test calls:
//   GET  /__test/authorization-requests  {"requests":[{pushed, prompt, max_age, ui_locales, scope}]}:
//                               each authorization request as the client sent it
//   POST /__test/id-token-fault {"kind"}: the next token response carries an ID token changed
//                               that way (see forgeIdToken); one fault at a time
import crypto from 'node:crypto';
import http from 'node:http';

import Provider from 'oidc-provider';

import lifetime from '../node/lifetime.cjs';

const parEnabled = !process.argv.slice(2).includes('--no-par');

const apiResource = 'urn:pyrello:api';
const apiAudience = 'pyrello-api';
const apiScopes = ['profile:read', 'profile:write', 'favorites:sync', 'collections:sync', 'events:sync',
                   'account:export', 'account:delete'];
const oidcScopes = ['openid', 'profile', 'email', 'offline_access'];
const account = {
  sub: 'account-7f3a',
  name: 'Ada Lovelace',
  preferred_username: 'ada',
  email: 'ada@example.test',
  email_verified: true,
};

// ---- keys --------------------------------------------------------------------

function privateJwk(type, options, kid) {
  const {privateKey} = crypto.generateKeyPairSync(type, options);
  return {...privateKey.export({format: 'jwk'}), kid, use: 'sig'};
}
const rsaJwk = privateJwk('rsa', {modulusLength: 2048}, `rsa-${crypto.randomUUID()}`);
const ecJwk = privateJwk('ec', {namedCurve: 'P-256'}, `ec-${crypto.randomUUID()}`);
const signingKeys = new Map([[rsaJwk.kid, crypto.createPrivateKey({key: rsaJwk, format: 'jwk'})],
                             [ecJwk.kid, crypto.createPrivateKey({key: ecJwk, format: 'jwk'})]]);

// ---- ID-token faults ----------------------------------------------------------

let idTokenFault = null;
const authorizationRequests = [];

const base64url = (value) => Buffer.from(value).toString('base64url');
const decodePart = (part) => JSON.parse(Buffer.from(part, 'base64url').toString('utf8'));

function sign(header, payload) {
  const input = `${base64url(JSON.stringify(header))}.${base64url(JSON.stringify(payload))}`;
  let signature;
  if (header.alg === 'none') {
    signature = Buffer.alloc(0);
  } else if (header.alg === 'HS256') {
    signature = crypto.createHmac('sha256', 'a-shared-secret-nobody-agreed-on').update(input).digest();
  } else {
    const key = signingKeys.get(header.kid) ?? signingKeys.get(rsaJwk.kid);
    const options = {
      RS256: {key},
      PS256: {key, padding: crypto.constants.RSA_PKCS1_PSS_PADDING, saltLength: 32},
      ES256: {key, dsaEncoding: 'ieee-p1363'},
    }[header.alg];
    signature = crypto.sign('sha256', Buffer.from(input), options);
  }
  return `${input}.${signature.toString('base64url')}`;
}

// The provider's own ID token changed in one way:
//   issuer, audience, nonce, expired, stale-auth-time   one claim changed, signed again with the same key
//   hs256, none                                          the same claims under that algorithm
//   signature                                            a claim changed, the old signature kept
//   unknown-kid                                          signed with the same key under a kid the JWKS lacks
function forgeIdToken(idToken, kind) {
  const [headerPart, payloadPart, signaturePart] = idToken.split('.');
  const header = decodePart(headerPart);
  const payload = decodePart(payloadPart);
  const now = Math.floor(Date.now() / 1000);
  switch (kind) {
  case 'issuer': return sign(header, {...payload, iss: 'http://127.0.0.1:9/another-issuer'});
  case 'audience': return sign(header, {...payload, aud: 'another-client', azp: undefined});
  case 'nonce': return sign(header, {...payload, nonce: 'not-the-nonce-that-was-sent'});
  case 'expired': return sign(header, {...payload, iat: now - 7200, exp: now - 3600});
  case 'stale-auth-time': return sign(header, {...payload, auth_time: now - 3600});
  case 'hs256': return sign({...header, alg: 'HS256'}, payload);
  case 'none': return sign({alg: 'none'}, payload);
  case 'unknown-kid': {
    const kid = header.kid;
    const forged = sign(header, payload).split('.');
    const renamed = base64url(JSON.stringify({...header, kid: `${kid}-unknown`}));
    // Signed again under the new header, still with the old key.
    const input = `${renamed}.${forged[1]}`;
    const key = signingKeys.get(kid);
    const options = header.alg === 'ES256' ? {key, dsaEncoding: 'ieee-p1363'}
      : header.alg === 'PS256' ? {key, padding: crypto.constants.RSA_PKCS1_PSS_PADDING, saltLength: 32} : {key};
    return `${input}.${crypto.sign('sha256', Buffer.from(input), options).toString('base64url')}`;
  }
  case 'signature': return `${headerPart}.${base64url(JSON.stringify({...payload, name: 'Mallory'}))}.${signaturePart}`;
  default: throw new Error(`unknown ID-token fault ${kind}`);
  }
}

// Rewrites the JSON body of this token response as the queued fault says.
function applyIdTokenFault(response) {
  const fault = idTokenFault;
  idTokenFault = null;
  const end = response.end.bind(response);
  response.end = (chunk, ...rest) => {
    try {
      const body = JSON.parse(Buffer.from(chunk).toString('utf8'));
      if (typeof body.id_token === 'string') {
        body.id_token = forgeIdToken(body.id_token, fault);
        chunk = JSON.stringify(body);
        response.setHeader('content-length', Buffer.byteLength(chunk));
      }
    } catch {
      // not a JSON body: left as it is
    }
    return end(chunk, ...rest);
  };
}

// ---- provider ------------------------------------------------------------------

function client(clientId, alg) {
  return {
    client_id: clientId,
    application_type: 'native',
    token_endpoint_auth_method: 'none',
    grant_types: ['authorization_code', 'refresh_token'],
    response_types: ['code'],
    redirect_uris: ['http://127.0.0.1'],
    post_logout_redirect_uris: ['http://127.0.0.1'],
    id_token_signed_response_alg: alg,
  };
}

const accessTokenLifetimes = {'pyrello-short': 30, 'pyrello-brief': 1};

function configuration() {
  return {
    clients: [client('pyrello-rs256', 'RS256'), client('pyrello-ps256', 'PS256'), client('pyrello-es256', 'ES256'),
              client('pyrello-short', 'RS256'), client('pyrello-brief', 'RS256')],
    jwks: {keys: [rsaJwk, ecJwk]},
    enabledJWA: {idTokenSigningAlgValues: ['RS256', 'PS256', 'ES256']},
    conformIdTokenClaims: false,
    scopes: oidcScopes,
    claims: {
      openid: ['sub'],
      profile: ['name', 'preferred_username'],
      email: ['email', 'email_verified'],
    },
    async findAccount(_ctx, id) {
      return {accountId: id, claims: async () => ({...account, sub: id})};
    },
    interactions: {url: (_ctx, interaction) => `/interaction/${interaction.uid}`},
    features: {
      devInteractions: {enabled: false},
      pushedAuthorizationRequests: {enabled: parEnabled, requirePushedAuthorizationRequests: false},
      revocation: {enabled: true},
      rpInitiatedLogout: {enabled: true},
      resourceIndicators: {
        enabled: true,
        defaultResource: async () => apiResource,
        useGrantedResource: async () => true,
        getResourceServerInfo: async (_ctx, resource, requester) => {
          if (resource !== apiResource) {
            throw new Provider.errors.InvalidTarget();
          }
          return {
            scope: apiScopes.join(' '),
            audience: apiAudience,
            accessTokenFormat: 'jwt',
            accessTokenTTL: accessTokenLifetimes[requester.clientId] ?? 3600,
            jwt: {sign: {alg: 'RS256'}},
          };
        },
      },
    },
    pkce: {required: () => true},
    // Native public clients get refresh tokens without a consent prompt.
    issueRefreshToken: async (_ctx, requester) => requester.grantTypeAllowed('refresh_token'),
    ttl: {
      AuthorizationCode: 60,
      IdToken: 3600,
      Interaction: 600,
      Session: 3600,
      Grant: 3600,
      RefreshToken: 3600,
      PushedAuthorizationRequest: 60,
    },
    cookies: {keys: [crypto.randomBytes(32).toString('base64url')]},
    renderError: async (ctx, out) => {
      ctx.type = 'text/plain';
      ctx.body = `${out.error}`;
    },
  };
}

// Signs the preset account in and grants what was asked, with no page.
async function finishInteraction(provider, request, response) {
  const details = await provider.interactionDetails(request, response);
  const params = details.params;
  const accountId = account.sub;
  const grant = details.grantId ? await provider.Grant.find(details.grantId)
                                : new provider.Grant({accountId, clientId: params.client_id});
  const requested = String(params.scope ?? '').split(' ').filter(Boolean);
  grant.addOIDCScope(requested.filter((scope) => oidcScopes.includes(scope)).join(' '));
  const api = requested.filter((scope) => apiScopes.includes(scope));
  if (api.length) {
    grant.addResourceScope(apiResource, api.join(' '));
  }
  const grantId = await grant.save();
  await provider.interactionFinished(request, response,
    {login: {accountId}, consent: {grantId}}, {mergeWithLastSubmission: false});
}

function readJson(request) {
  return new Promise((resolve) => {
    const chunks = [];
    request.on('data', (chunk) => chunks.push(chunk));
    request.on('end', () => {
      try {
        resolve(JSON.parse(Buffer.concat(chunks).toString('utf8') || '{}'));
      } catch {
        resolve({});
      }
    });
  });
}

function answer(response, status, json) {
  response.writeHead(status, {'content-type': 'application/json'});
  response.end(json === undefined ? '' : JSON.stringify(json));
}

async function main() {
  let provider;
  let providerCallback;
  const server = http.createServer(async (request, response) => {
    try {
      const url = new URL(request.url, 'http://127.0.0.1');
      if (url.pathname.startsWith('/interaction/') && request.method === 'GET') {
        await finishInteraction(provider, request, response);
        return;
      }
      if (url.pathname === '/__test/authorization-requests' && request.method === 'GET') {
        answer(response, 200, {requests: authorizationRequests});
        return;
      }
      if (url.pathname === '/__test/id-token-fault' && request.method === 'POST') {
        idTokenFault = String((await readJson(request)).kind);
        answer(response, 204);
        return;
      }
      if (url.pathname === '/token' && request.method === 'POST' && idTokenFault) {
        applyIdTokenFault(response);
      }
      providerCallback(request, response);
    } catch (error) {
      if (!response.headersSent) {
        answer(response, 500, {error: 'server_error', error_description: String(error.message)});
      }
    }
  });
  const port = await lifetime.listenOnLoopback(server);
  const issuer = `http://127.0.0.1:${port}`;
  provider = new Provider(issuer, configuration());
  // The authorization request as the client sent it (in the query, or pushed).
  provider.use(async (ctx, next) => {
    const direct = ctx.method === 'GET' && ctx.path === '/auth' && ctx.query.request_uri === undefined;
    await next();
    const pushed = ctx.method === 'POST' && ctx.path === '/request' && ctx.status === 201;
    if (direct || pushed) {
      const params = direct ? ctx.query : ctx.oidc.body;
      authorizationRequests.push({pushed, prompt: params.prompt ?? null, max_age: params.max_age ?? null,
                                  ui_locales: params.ui_locales ?? null, scope: params.scope ?? null});
    }
  });
  provider.on('server_error', (_ctx, error) => process.stderr.write(`identity provider: ${error.message}\n`));
  providerCallback = provider.callback();

  lifetime.serveUntilDone([server], {port, issuer});
}

main().catch((error) => {
  process.stderr.write(`identity provider failed: ${error.message}\n`);
  process.exit(1);
});
