// node .ci/workflows.cjs <node_modules> <root> <releases> <step>...: reads
// the workflows in <root>/.github/workflows as GitHub would, and fails on
// any of these:
// - a step of .ci/run (those named) that does not run exactly once for each
//   Debian release (<releases>, the values of matrix.debian, space-separated)
//   in a GitHub step that runs even after an earlier one failed;
// - an if: that names a matrix key or value that does not exist, or reads
//   anything but the matrix and the status functions where that must be known;
// - continue-on-error anywhere, a matrix that fails fast, a job without a
//   time limit, an action other than actions/checkout at a version on Node 24,
//   a checkout that keeps its credentials, an expression in a run: script;
// - a shellcheck finding in a run: script of shell bash or sh (others are
//   listed as not checked);
// - a line of a block of README.md, BUILDING.md or HACKING.md marked for a
//   platform (```sh platform=macos, ```bat platform=windows) that no one job
//   on that platform runs as the whole run: script of a step, in the block's
//   order.
// - a key or a value that the workflows do not use: each level holds only the
//   keys that it is known to hold, the triggers, concurrency, permissions,
//   runners, container, shells, environment and each action's with: are the
//   ones these workflows have, and a job neither needs another nor has an if:.
// Exit status: 0 for none, 1 for findings, 2 when it could not read or run.
'use strict';
const fs = require('fs');
const path = require('path');
const { spawnSync } = require('child_process');

const documents = ['README.md', 'BUILDING.md', 'HACKING.md'];
const platforms = { macos: /^macos-/, windows: /^windows-/, linux: /^ubuntu-/ };
const markable = ['macos', 'windows'];
const statusFunctions = ['success', 'failure', 'cancelled', 'always'];

const problems = new Set();
function problem(text) {
    problems.add(text);
}

// ---- GitHub's expressions: as much as an if: of these workflows uses.

function tokenize(text) {
    const tokens = [];
    const pattern = /\s*(?:('(?:[^']|'')*')|(-?\d+(?:\.\d+)?)|([A-Za-z_][A-Za-z0-9_-]*)|(==|!=|<=|>=|&&|\|\||[()[\].,!<>]))/y;
    let at = 0;
    while (at < text.length) {
        if (/^\s*$/.test(text.slice(at))) break;
        pattern.lastIndex = at;
        const m = pattern.exec(text);
        if (!m) throw new Error(`cannot read the expression at "${text.slice(at)}"`);
        at = pattern.lastIndex;
        if (m[1] !== undefined) tokens.push({ kind: 'literal', value: m[1].slice(1, -1).replace(/''/g, "'") });
        else if (m[2] !== undefined) tokens.push({ kind: 'literal', value: Number(m[2]) });
        else if (m[3] !== undefined) tokens.push({ kind: 'name', value: m[3] });
        else tokens.push({ kind: 'op', value: m[4] });
    }
    return tokens;
}

function parseExpression(text) {
    const tokens = tokenize(text);
    let at = 0;
    const peek = (value) => at < tokens.length && tokens[at].kind === 'op' && tokens[at].value === value;
    const expect = (value) => {
        if (!peek(value)) throw new Error(`expected "${value}" in: ${text}`);
        at++;
    };
    function binary(next, ops) {
        return () => {
            let left = next();
            while (ops.some(peek)) {
                const op = tokens[at++].value;
                left = { type: 'binary', op, left, right: next() };
            }
            return left;
        };
    }
    function unary() {
        if (peek('!')) {
            at++;
            return { type: 'not', operand: unary() };
        }
        return primary();
    }
    function primary() {
        const token = tokens[at++];
        if (!token) throw new Error(`unexpected end of: ${text}`);
        if (token.kind === 'literal') return { type: 'literal', value: token.value };
        if (token.kind === 'op' && token.value === '(') {
            const inner = or();
            expect(')');
            return inner;
        }
        if (token.kind !== 'name') throw new Error(`unexpected "${token.value}" in: ${text}`);
        const keyword = { true: true, false: false, null: null };
        if (token.value in keyword) return { type: 'literal', value: keyword[token.value] };
        if (peek('(')) {
            at++;
            const args = [];
            while (!peek(')')) {
                args.push(or());
                if (!peek(')')) expect(',');
            }
            at++;
            return { type: 'call', name: token.value, args };
        }
        const names = [token.value];
        for (;;) {
            if (peek('.')) {
                at++;
                const name = tokens[at++];
                if (!name || name.kind !== 'name') throw new Error(`expected a name after "." in: ${text}`);
                names.push(name.value);
            } else if (peek('[')) {
                at++;
                const index = tokens[at++];
                if (!index || index.kind !== 'literal') throw new Error(`only a literal index is read, in: ${text}`);
                names.push(String(index.value));
                expect(']');
            } else {
                return { type: 'reference', names };
            }
        }
    }
    const and = binary(binary(binary(unary, ['<', '<=', '>', '>=']), ['==', '!=']), ['&&']);
    const or = binary(and, ['||']);
    const tree = or();
    if (at !== tokens.length) throw new Error(`unexpected "${tokens[at].value}" in: ${text}`);
    return tree;
}

function walk(tree, visit) {
    visit(tree);
    for (const child of [tree.left, tree.right, tree.operand, ...(tree.args || [])]) {
        if (child) walk(child, visit);
    }
}

// An if: as GitHub reads it: the whole text, or the one ${{ }} that is all of
// it; without a status function it is success() && (...). Text around an
// expression would make a string, which is always true.
function readCondition(value) {
    if (value === undefined) return { type: 'call', name: 'success', args: [] };
    if (typeof value !== 'string') return { type: 'literal', value };
    let text = value;
    const whole = /^\s*\$\{\{([\s\S]*)\}\}\s*$/.exec(value);
    if (whole && !whole[1].includes('${{') && !whole[1].includes('}}')) text = whole[1];
    else if (value.includes('${{')) throw new Error(`text around \${{ }} makes it a string, always true: ${value}`);
    const tree = parseExpression(text);
    let status = false;
    walk(tree, (node) => {
        status = status || (node.type === 'call' && statusFunctions.includes(node.name));
    });
    if (status) return tree;
    return { type: 'binary', op: '&&', left: { type: 'call', name: 'success', args: [] }, right: tree };
}

function truthy(value) {
    return !(value === false || value === null || value === '' || value === 0 || Number.isNaN(value));
}

function toNumber(value) {
    if (value === null) return 0;
    if (typeof value === 'boolean') return value ? 1 : 0;
    if (typeof value === 'number') return value;
    if (typeof value === 'string') return value.trim() === '' ? 0 : Number(value);
    return NaN;
}

function looselyEqual(left, right) {
    if (typeof left === 'string' && typeof right === 'string') return left.toLowerCase() === right.toLowerCase();
    if (typeof left === typeof right && (left === null || typeof left !== 'object')) return left === right;
    if ((left !== null && typeof left === 'object') || (right !== null && typeof right === 'object')) return left === right;
    return toNumber(left) === toNumber(right);
}

// evaluate(tree, matrix, failed): the value, for one combination of the
// matrix, with or without an earlier step that failed.
function evaluate(tree, matrix, failed) {
    switch (tree.type) {
    case 'literal':
        return tree.value;
    case 'reference':
        if (tree.names[0] !== 'matrix' || tree.names.length !== 2) {
            throw new Error(`${tree.names.join('.')} cannot be known here: only the matrix and the status functions`);
        }
        if (!(tree.names[1] in matrix)) throw new Error(`there is no matrix.${tree.names[1]}`);
        return matrix[tree.names[1]];
    case 'call': {
        const result = { success: !failed, failure: failed, cancelled: false, always: true }[tree.name];
        if (result === undefined || tree.args.length !== 0) throw new Error(`${tree.name}() is not read here`);
        return result;
    }
    case 'not':
        return !truthy(evaluate(tree.operand, matrix, failed));
    default: {
        const left = evaluate(tree.left, matrix, failed);
        if (tree.op === '&&') return truthy(left) ? evaluate(tree.right, matrix, failed) : left;
        if (tree.op === '||') return truthy(left) ? left : evaluate(tree.right, matrix, failed);
        const right = evaluate(tree.right, matrix, failed);
        if (tree.op === '==') return looselyEqual(left, right);
        if (tree.op === '!=') return !looselyEqual(left, right);
        throw new Error(`${tree.op} is not read here`);
    }
    }
}

// Each matrix value that an if: compares with must be one of its key's values.
function checkMatrixNames(tree, values, where) {
    walk(tree, (node) => {
        if (node.type === 'reference' && node.names[0] === 'matrix' && !(node.names[1] in values)) {
            problem(`${where}: there is no matrix.${node.names[1]}`);
        }
        if (node.type !== 'binary' || (node.op !== '==' && node.op !== '!=')) return;
        for (const [side, other] of [[node.left, node.right], [node.right, node.left]]) {
            if (side.type === 'reference' && side.names[0] === 'matrix' && other.type === 'literal' &&
                side.names[1] in values && !values[side.names[1]].includes(other.value)) {
                problem(`${where}: matrix.${side.names[1]} is never ${JSON.stringify(other.value)} ` +
                    `(its values: ${values[side.names[1]].join(', ')})`);
            }
        }
    });
}

// ---- The workflows, parsed.

// The if: of a job or step, read and checked against the matrix; undefined
// where it cannot be read.
function condition(holder, values, where) {
    try {
        const tree = readCondition(holder.if);
        checkMatrixNames(tree, values, `${where}, in its if`);
        return tree;
    } catch (error) {
        problem(`${where}, in its if: ${error.message}`);
        return undefined;
    }
}

function combinations(job, where) {
    const matrix = job.strategy && job.strategy.matrix;
    if (matrix === undefined) return { values: {}, all: [{}] };
    if (typeof matrix !== 'object' || matrix === null) {
        problem(`${where}: a matrix that is not a mapping of lists cannot be read here`);
        return { values: {}, all: [] };
    }
    if ('include' in matrix || 'exclude' in matrix) problem(`${where}: include and exclude are not read here`);
    if (job.strategy['fail-fast'] !== false) problem(`${where}: fail-fast is not false, so one failed job cancels the rest`);
    const values = {};
    let all = [{}];
    for (const [key, list] of Object.entries(matrix)) {
        if (key === 'include' || key === 'exclude') continue;
        if (!Array.isArray(list)) {
            problem(`${where}: matrix.${key} is not a list`);
            continue;
        }
        values[key] = list;
        all = all.flatMap((combination) => list.map((value) => ({ ...combination, [key]: value })));
    }
    return { values, all };
}

function runsOn(job, where) {
    const label = job['runs-on'];
    for (const [platform, pattern] of Object.entries(platforms)) {
        if (typeof label === 'string' && pattern.test(label)) return platform;
    }
    problem(`${where}: runs-on is not a GitHub-hosted runner of ubuntu, macos or windows: ${JSON.stringify(label)}`);
    return undefined;
}

// The shell that runs a step's script, as GitHub picks it.
function shellOf(step, job, workflow, platform) {
    const given = step.shell || (job.defaults && job.defaults.run && job.defaults.run.shell) ||
        (workflow.defaults && workflow.defaults.run && workflow.defaults.run.shell);
    if (given) return path.basename(String(given).split(/\s+/)[0]).replace(/\.exe$/, '');
    return platform === 'windows' ? 'pwsh' : 'bash';
}

const counts = { workflows: 0, jobs: 0, ciSteps: 0, checked: 0, skipped: [], blocks: 0 };

function shellcheck(script, shell, where) {
    const result = spawnSync('shellcheck', ['--norc', '--color=never', '-s', shell, '-'], { input: script, encoding: 'utf8' });
    if (result.error) throw result.error;
    if (result.status === 0) return;
    if (result.status !== 1) throw new Error(`shellcheck ended with status ${result.status} on ${where}: ${result.stderr}`);
    problem(`${where}: shellcheck (shell ${shell}):\n${result.stdout.trimEnd()}`);
}

// ---- What the workflows may hold: the keys and values that they use, and
// nothing else, so that none can be added that this lint does not read (a
// trigger's paths, a shell of one's own, a job that another needs).

const knownRunners = ['ubuntu-24.04', 'windows-2022', 'macos-15'];
const knownShells = ['bash', 'sh', 'cmd', 'pwsh'];
const knownEnvironment = ['WARNINGS_AS_ERRORS', 'VCPKG_ROOT', 'CXX', 'CMAKE_TOOLCHAIN_FILE'];
const triggers = { push: { branches: ['main'] }, pull_request: null };
const concurrency = {
    group: '${{ github.workflow }}-${{ github.event.pull_request.number || github.ref }}',
    'cancel-in-progress': true,
};

function isMapping(value) {
    return value !== null && typeof value === 'object' && !Array.isArray(value);
}

// Whether the value's keys are all known ones; a problem for each other.
function onlyKeys(value, keys, where) {
    if (!isMapping(value)) {
        problem(`${where}: not a mapping`);
        return false;
    }
    for (const key of Object.keys(value)) {
        if (!keys.includes(key)) problem(`${where}: ${key} is no key that these workflows use, and is not read here`);
    }
    return true;
}

function sameValue(value, model) {
    return JSON.stringify(value) === JSON.stringify(model);
}

function expect(value, model, where, what) {
    if (!sameValue(value, model)) problem(`${where}: ${what} is ${JSON.stringify(value)}, not ${JSON.stringify(model)}`);
}

function checkEnvironment(environment, where) {
    if (environment === undefined || !onlyKeys(environment, knownEnvironment, `${where}, env`)) return;
    for (const [key, value] of Object.entries(environment)) {
        if (typeof value !== 'string') problem(`${where}, env: ${key} is not a string`);
    }
}

function checkShape(workflow, name) {
    if (!onlyKeys(workflow, ['name', 'on', 'concurrency', 'permissions', 'env', 'jobs'], name)) return;
    expect(workflow.on, triggers, name, 'on');
    expect(workflow.concurrency, concurrency, name, 'concurrency');
    expect(workflow.permissions, { contents: 'read' }, name, 'permissions');
    checkEnvironment(workflow.env, name);
    for (const [id, job] of Object.entries(workflow.jobs || {})) {
        const where = `${name}: job ${id}`;
        const keys = ['name', 'runs-on', 'container', 'timeout-minutes', 'strategy', 'defaults', 'env', 'steps'];
        if (!onlyKeys(job, keys, where)) continue;
        if (!knownRunners.includes(job['runs-on'])) problem(`${where}: runs-on is none of ${knownRunners.join(', ')}`);
        if ('container' in job) expect(job.container, 'debian:${{ matrix.debian }}', where, 'container');
        const minutes = job['timeout-minutes'];
        if (!Number.isInteger(minutes) || minutes < 1 || minutes > 360) problem(`${where}: timeout-minutes is not 1 to 360`);
        if ('strategy' in job && onlyKeys(job.strategy, ['fail-fast', 'matrix'], `${where}, strategy`)) {
            for (const [key, list] of Object.entries(job.strategy.matrix || {})) {
                if (!Array.isArray(list) || !list.every((item) => typeof item === 'string')) {
                    problem(`${where}: matrix.${key} is not a list of names`);
                }
            }
        }
        if ('defaults' in job) {
            const shell = isMapping(job.defaults) && isMapping(job.defaults.run) ? job.defaults.run.shell : undefined;
            if (!knownShells.includes(shell)) problem(`${where}: defaults is not a run: shell: of ${knownShells.join(', ')}`);
            else expect(job.defaults, { run: { shell } }, where, 'defaults');
        }
        checkEnvironment(job.env, where);
        (job.steps || []).forEach((step, index) => {
            const at = `${where}, step ${index + 1}`;
            if (!onlyKeys(step, ['name', 'if', 'run', 'uses', 'with', 'shell'], at)) return;
            if (('run' in step) === ('uses' in step)) problem(`${at}: a step runs a script or uses an action, one of the two`);
            if ('run' in step && typeof step.run !== 'string') problem(`${at}: run is not a script`);
            if ('shell' in step && !knownShells.includes(step.shell)) problem(`${at}: shell is none of ${knownShells.join(', ')}`);
            if ('with' in step || 'uses' in step) expect(step.with, { 'persist-credentials': false }, at, 'with');
            if ('name' in step && typeof step.name !== 'string') problem(`${at}: name is not a string`);
        });
    }
}

function readWorkflow(file, YAML, steps, runs, jobsOn) {
    const name = path.basename(file);
    const document = YAML.parseDocument(fs.readFileSync(file, 'utf8'), { uniqueKeys: true, prettyErrors: true });
    for (const error of [...document.errors, ...document.warnings]) problem(`${name}: ${error.message}`);
    const workflow = document.toJS() || {};
    counts.workflows++;
    checkShape(workflow, name);
    for (const [id, job] of Object.entries(workflow.jobs || {})) {
        counts.jobs++;
        const where = `${name}: job ${id}`;
        if ('continue-on-error' in job) problem(`${where}: continue-on-error lets a failure pass`);
        if (!('timeout-minutes' in job)) problem(`${where}: no timeout-minutes`);
        const platform = runsOn(job, where);
        const { values, all } = combinations(job, where);
        const jobIf = condition(job, values, where);
        const parsed = (job.steps || []).map((step, index) => {
            const label = step.name || step.uses || String(step.run || '').split('\n')[0];
            const at = `${where}, step ${index + 1} (${label})`;
            if ('continue-on-error' in step) problem(`${at}: continue-on-error lets a failure pass`);
            if (step.uses !== undefined) {
                const checkout = /^actions\/checkout@v(\d+)\.\d+\.\d+$/.exec(step.uses);
                if (!checkout) problem(`${at}: the only action is actions/checkout, at a version: ${step.uses}`);
                else if (Number(checkout[1]) < 5) problem(`${at}: checkout before v5 runs on Node 20, which GitHub has retired`);
                else if (!step.with || step.with['persist-credentials'] !== false) problem(`${at}: persist-credentials is not false`);
            }
            const stepIf = condition(step, values, at);
            const script = step.run === undefined ? undefined : String(step.run);
            if (script !== undefined) {
                if (script.includes('${{')) problem(`${at}: an expression in a run: script is pasted in unquoted; pass it through env:`);
                const shell = shellOf(step, job, workflow, platform);
                if (shell === 'bash' || shell === 'sh') {
                    shellcheck(script, shell, at);
                    counts.checked++;
                } else {
                    counts.skipped.push(`${at} (${shell})`);
                }
                if (script.includes('.ci/run')) {
                    const ci = /^bash \.ci\/run ([a-z][a-z0-9-]*)$/.exec(script.trim());
                    if (!ci) problem(`${at}: a step of .ci/run runs alone, as "bash .ci/run NAME": ${script.trim()}`);
                    else if (!steps.includes(ci[1])) problem(`${at}: .ci/run has no step ${ci[1]}`);
                    else runs.push({ at, job, values, all, jobIf, condition: stepIf, step: ci[1] });
                }
            }
            // A document's line is run by a step whose whole script it is: in a
            // longer one, a heredoc may only print it, and cmd ends with the
            // status of the last line alone.
            const whole = script === undefined ? [] : script.split('\n').map((line) => line.trim()).filter(Boolean);
            return { at, condition: stepIf, lines: whole.length === 1 ? whole : [] };
        });
        // For the documents' blocks: the lines that each combination runs, in order.
        if (platform && jobIf) {
            for (const matrix of all) {
                if (!truthy(tryEvaluate(jobIf, matrix, false, `${where}, in its if`))) continue;
                const lines = parsed.filter((step) => step.condition && truthy(tryEvaluate(step.condition, matrix, false, `${step.at}, in its if`)))
                    .flatMap((step) => step.lines);
                const label = Object.keys(matrix).length ? `${where} (${Object.values(matrix).join(', ')})` : where;
                jobsOn[platform].push({ label, lines });
            }
        }
    }
}

function tryEvaluate(tree, matrix, failed, where) {
    try {
        return evaluate(tree, matrix, failed);
    } catch (error) {
        problem(`${where}: ${error.message}`);
        return false;
    }
}

// Each step of .ci/run once for each release, in a GitHub step that runs
// whether the steps before it passed or failed.
function checkRuns(runs, steps, releases) {
    const where = new Map(steps.map((step) => [step, new Map(releases.map((release) => [release, []]))]));
    for (const run of runs) {
        if (run.job.container !== 'debian:${{ matrix.debian }}') {
            problem(`${run.at}: .ci/run runs in a job whose container is not debian:\${{ matrix.debian }}`);
            continue;
        }
        if (!run.values.debian) continue;
        for (const release of run.values.debian) {
            if (!releases.includes(release)) problem(`${run.at}: matrix.debian ${release} is not one of ${releases.join(', ')}`);
        }
        if (!run.jobIf || !run.condition) continue;
        for (const matrix of run.all) {
            const runsWhen = (failed) => truthy(tryEvaluate(run.jobIf, matrix, false, `${run.at}, in its job's if`)) &&
                truthy(tryEvaluate(run.condition, matrix, failed, `${run.at}, in its if`));
            const active = runsWhen(false) && runsWhen(true);
            if (runsWhen(false) && !active) problem(`${run.at}: does not run after an earlier step failed (no !cancelled())`);
            const list = where.get(run.step).get(matrix.debian);
            if (active && list) list.push(Object.values(matrix).join(', '));
        }
    }
    for (const [step, byRelease] of where) {
        const seen = [];
        for (const [release, list] of byRelease) {
            if (list.length !== 1) problem(`the step ${step} of .ci/run runs ${list.length} times on ${release}${list.length ? `: ${list.join('; ')}` : ''}`);
            seen.push(list.join(' and ') || `${release}: none`);
        }
        console.log(`  ${step}: ${seen.join('; ')}`);
    }
}

// ---- The documents' blocks marked for a platform.

// As the documents' one reader reads them (tests/claims/documents.py).
function markedBlocks(root) {
    const result = spawnSync('python3', [path.join(__dirname, '..', 'tests', 'claims', 'claims.py'), 'marked', root],
        { encoding: 'utf8' });
    if (result.error) throw result.error;
    if (result.status !== 0) {
        problem(`the documents' blocks cannot be read: ${result.stderr.trim()}`);
        return [];
    }
    const blocks = JSON.parse(result.stdout).map(([where, platform, lines]) => ({ where, platform, lines }));
    for (const block of blocks) {
        if (!markable.includes(block.platform)) problem(`${block.where}: platform=${block.platform} is none of ${markable.join(', ')}`);
    }
    return blocks;
}

// How many of the block's lines the job's lines hold, in order.
function inOrder(block, lines) {
    let found = 0;
    for (const line of lines) {
        if (found < block.lines.length && line === block.lines[found]) found++;
    }
    return found;
}

function checkBlocks(root, jobsOn) {
    const blocks = markedBlocks(root);
    for (const platform of markable) {
        if (!blocks.some((block) => block.platform === platform)) problem(`no block of ${documents.join(', ')} is marked platform=${platform}`);
    }
    for (const block of blocks) {
        if (!markable.includes(block.platform)) continue;
        counts.blocks++;
        const jobs = jobsOn[block.platform];
        const best = jobs.map((job) => ({ job, found: inOrder(block, job.lines) })).sort((a, b) => b.found - a.found)[0];
        if (block.lines.length === 0) problem(`${block.where}: the block marked platform=${block.platform} is empty`);
        else if (!best) problem(`${block.where}: no job runs on ${block.platform}`);
        else if (best.found < block.lines.length) {
            problem(`${block.where}: no ${block.platform} job runs this block's lines in order; ` +
                `the nearest, ${best.job.label}, runs no "${block.lines[best.found]}" after the ones before it`);
        } else {
            console.log(`  ${block.where} (${block.platform}, ${block.lines.length} lines): run by ${best.job.label}`);
        }
    }
}

function main() {
    const [modules, root, releaseList, ...steps] = process.argv.slice(2);
    if (!modules || !root || !releaseList || steps.length === 0) {
        throw new Error('usage: node .ci/workflows.cjs <node_modules> <root> <releases> <step>...');
    }
    const YAML = require(path.join(path.resolve(modules), 'yaml'));
    const releases = releaseList.split(/\s+/).filter(Boolean);
    const folder = path.join(root, '.github', 'workflows');
    const files = fs.readdirSync(folder).filter((file) => /\.ya?ml$/.test(file)).sort().map((file) => path.join(folder, file));
    if (files.length === 0) throw new Error(`no workflow in ${folder}`);
    const runs = [];
    const jobsOn = { macos: [], windows: [], linux: [] };
    for (const file of files) readWorkflow(file, YAML, steps, runs, jobsOn);
    for (const skipped of counts.skipped) console.log(`not for shellcheck: ${skipped}`);
    console.log('where each step of .ci/run runs:');
    counts.ciSteps = runs.length;
    checkRuns(runs, steps, releases);
    console.log('the documents\' blocks marked for a platform:');
    checkBlocks(root, jobsOn);
    for (const text of problems) console.log(text);
    console.log(`workflows: ${counts.workflows} workflows, ${counts.jobs} jobs, ${counts.ciSteps} GitHub steps of .ci/run, ` +
        `${counts.checked} scripts passed to shellcheck (${counts.skipped.length} in other shells), ` +
        `${counts.blocks} marked blocks; ${problems.size} findings`);
    return problems.size === 0 ? 0 : 1;
}

try {
    process.exitCode = main();
} catch (error) {
    console.error(error);
    process.exitCode = 2;
}
