// node .ci/workflows.cjs <node_modules> <root>: reads the workflows in
// <root>/.github/workflows, and fails on any of these:
// - a key or a value that these workflows do not use: each level holds only
//   the keys that it is known to hold, and each of those only the values
//   that it is known to take (the triggers, concurrency, permissions,
//   runners, container, matrix, shells, the environment's names and values,
//   actions/checkout alone and its with:), so that nothing can be added that
//   this lint does not read (an if:, continue-on-error, a trigger's paths, a
//   shell of one's own);
// - an expression in a run: script, a shellcheck finding in a run: script
//   of shell bash or sh (scripts of pwsh are listed as not checked), a cmd
//   script of more than one line (cmd ends it with its last line's status);
// - a run: script that runs .ci/run other than as the Linux jobs do, one
//   for each job that .ci/run --jobs-json gives, so that no workflow holds a
//   second list of steps;
// - a line of one of the documents' command blocks in a run: script (no
//   block is copied into a workflow), a step that runs a block through the
//   documents' reader (claims.py run <id>) that names no block, one of
//   another system, or runs in another shell than the block's, and a block
//   marked for macOS or Windows that no job there runs so.
// Exit status: 0 for none, 1 for findings, 2 when it could not read or run.
'use strict';
const fs = require('fs');
const path = require('path');
const { spawnSync } = require('child_process');

const problems = new Set();
function problem(text) {
    problems.add(text);
}

// ---- What the workflows may hold: the keys and values that they use.

const runners = { 'ubuntu-24.04': 'linux', 'windows-2022': 'windows', 'macos-15': 'macos' };
const shells = ['bash', 'sh', 'cmd', 'pwsh'];
const triggers = { push: { branches: ['main'] }, pull_request: null };
const concurrency = {
    group: '${{ github.workflow }}-${{ github.event.pull_request.number || github.ref }}',
    'cancel-in-progress': true,
};
// Each variable's one value, at the level where it may be set.
const environment = {
    workflow: { WARNINGS_AS_ERRORS: 'ON', VCPKG_ROOT: 'C:\\vcpkg' },
    job: { CXX: 'cl', CMAKE_TOOLCHAIN_FILE: 'C:\\vcpkg\\scripts\\buildsystems\\vcpkg.cmake' },
    step: { JOB: '${{ matrix.job }}' },
};
// The Linux jobs: the list of jobs, read from .ci/run by a job of its own,
// and a job for each of them and each Debian release, which runs its steps.
const releases = ['bookworm', 'trixie'];
const container = 'debian:${{ matrix.debian }}';
const listJobs = 'echo "jobs=$(bash .ci/run --jobs-json)" >>"$GITHUB_OUTPUT"';
const runJob = 'bash .ci/run --job "$JOB"';
// A block run from its document by the documents' reader, and the shells
// that run a block's language as written.
const reader = /^python3? tests[\\/]claims[\\/]claims\.py run ([a-z][a-z0-9-]*)$/;
const blockShells = { bat: ['cmd'], sh: ['bash', 'sh'] };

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

function expect(value, model, where, what) {
    if (JSON.stringify(value) !== JSON.stringify(model)) {
        problem(`${where}: ${what} is ${JSON.stringify(value)}, not ${JSON.stringify(model)}`);
    }
}

function checkEnvironment(env, level, where) {
    if (env === undefined || !onlyKeys(env, Object.keys(environment[level]), `${where}, env`)) return;
    for (const [key, value] of Object.entries(env)) {
        if (value !== environment[level][key]) {
            problem(`${where}, env: ${key} is ${JSON.stringify(value)}, which is none of ${JSON.stringify(environment[level][key])}`);
        }
    }
}

// ---- The documents' command blocks, as their one reader reads them.

function readBlocks(root) {
    const result = spawnSync('python3', [path.join(__dirname, '..', 'tests', 'claims', 'claims.py'), 'listed', root],
        { encoding: 'utf8' });
    if (result.error) throw result.error;
    if (result.status !== 0) throw new Error(`the documents' blocks cannot be read: ${result.stderr.trim()}`);
    return JSON.parse(result.stdout);
}

// ---- One workflow.

const counts = { workflows: 0, jobs: 0, checked: 0, skipped: [], reader: 0 };

function shellcheck(script, shell, where) {
    const result = spawnSync('shellcheck', ['--norc', '--color=never', '-s', shell, '-'], { input: script, encoding: 'utf8' });
    if (result.error) throw result.error;
    if (result.status === 0) return;
    if (result.status !== 1) throw new Error(`shellcheck ended with status ${result.status} on ${where}: ${result.stderr}`);
    problem(`${where}: shellcheck (shell ${shell}):\n${result.stdout.trimEnd()}`);
}

function checkJobShape(job, jobs, where) {
    const keys = ['name', 'runs-on', 'container', 'needs', 'outputs', 'timeout-minutes', 'strategy', 'defaults', 'env', 'steps'];
    if (!onlyKeys(job, keys, where)) return false;
    if (typeof job.name !== 'string') problem(`${where}: no name`);
    if (!(job['runs-on'] in runners)) problem(`${where}: runs-on is none of ${Object.keys(runners).join(', ')}`);
    const minutes = job['timeout-minutes'];
    if (!Number.isInteger(minutes) || minutes < 1 || minutes > 360) problem(`${where}: timeout-minutes is not 1 to 360`);
    if ('defaults' in job) {
        const shell = isMapping(job.defaults) && isMapping(job.defaults.run) ? job.defaults.run.shell : undefined;
        if (!['bash', 'cmd'].includes(shell)) problem(`${where}: defaults is not a run: shell: of bash or cmd`);
        else expect(job.defaults, { run: { shell } }, where, 'defaults');
    }
    checkEnvironment(job.env, 'job', where);
    const matrix = job.strategy && job.strategy.matrix;
    if ('strategy' in job && onlyKeys(job.strategy, ['fail-fast', 'matrix'], `${where}, strategy`)) {
        expect(job.strategy['fail-fast'], false, where, 'fail-fast');
        if (onlyKeys(matrix, ['debian', 'job'], `${where}, matrix`)) {
            expect(matrix.debian, releases, where, 'matrix.debian');
            expect(matrix.job, `\${{ fromJSON(needs.${job.needs}.outputs.jobs) }}`, where, 'matrix.job');
        }
    }
    if ('container' in job) {
        expect(job.container, container, where, 'container');
        if (job['runs-on'] !== 'ubuntu-24.04' || !matrix) problem(`${where}: a container is Debian's, on ubuntu-24.04, by matrix.debian`);
    }
    // needs: only the job that lists the jobs, for the matrix that reads them.
    if ('needs' in job) {
        const listing = jobs[job.needs];
        if (typeof job.needs !== 'string' || !listing || !matrix) problem(`${where}: needs is not the job whose list its matrix reads`);
    }
    if ('outputs' in job) expect(job.outputs, { jobs: '${{ steps.list.outputs.jobs }}' }, where, 'outputs');
    return true;
}

function checkStepShape(step, at) {
    if (!onlyKeys(step, ['name', 'id', 'run', 'uses', 'with', 'shell', 'env'], at)) return false;
    if (('run' in step) === ('uses' in step)) problem(`${at}: a step runs a script or uses an action, one of the two`);
    if ('run' in step && typeof step.run !== 'string') problem(`${at}: run is not a script`);
    if ('shell' in step && !shells.includes(step.shell)) problem(`${at}: shell is none of ${shells.join(', ')}`);
    if ('id' in step) expect(step.id, 'list', at, 'id');
    if ('name' in step && typeof step.name !== 'string') problem(`${at}: name is not a string`);
    checkEnvironment(step.env, 'step', at);
    if ('uses' in step) {
        const checkout = /^actions\/checkout@v(\d+)\.\d+\.\d+$/.exec(step.uses);
        if (!checkout) problem(`${at}: the only action is actions/checkout, at a version: ${step.uses}`);
        else if (Number(checkout[1]) < 5) problem(`${at}: checkout before v5 runs on Node 20, which GitHub has retired`);
    }
    if ('with' in step || 'uses' in step) expect(step.with, { 'persist-credentials': false }, at, 'with');
    return true;
}

// The shell that runs a step's script, as GitHub picks it.
function shellOf(step, job, platform) {
    const given = step.shell || (job.defaults && job.defaults.run && job.defaults.run.shell);
    return given || (platform === 'windows' ? 'pwsh' : 'bash');
}

function checkScript(script, shell, step, job, platform, blocks, ran, at) {
    if (script.includes('${{')) problem(`${at}: an expression in a run: script is pasted in unquoted; pass it through env:`);
    const lines = script.split('\n').map((line) => line.trim()).filter(Boolean);
    if (shell === 'bash' || shell === 'sh') {
        shellcheck(script, shell, at);
        counts.checked++;
    } else if (shell === 'cmd') {
        if (lines.length !== 1) {
            problem(`${at}: a cmd script of ${lines.length} lines: cmd ends a script with the status of its last line, ` +
                'so a line that failed before it would pass; a command is a step of its own, or a line of a block ' +
                'that the documents\' reader runs');
        }
    } else {
        counts.skipped.push(`${at} (${shell})`);
    }
    // .ci/run, only as the Linux jobs run it.
    if (script.includes('.ci/run')) {
        const trimmed = script.trim();
        const known = (trimmed === listJobs && step.id === 'list') ||
            (trimmed === runJob && step.env && step.env.JOB === '${{ matrix.job }}' && job.strategy);
        if (!known) problem(`${at}: runs .ci/run otherwise than "${listJobs}" and "${runJob}": ${trimmed}`);
    }
    // No line of a block, which the documents' reader runs from its document.
    for (const line of lines) {
        for (const block of blocks) {
            if (block.lines.includes(line.replace(/\s+#.*$/, ''))) {
                problem(`${at}: runs "${line}", a line of ${block.where}: a workflow holds no copy of a block; ` +
                    'the documents\' reader runs it from the document (claims.py run <id>)');
            }
        }
    }
    const run = reader.exec(script.trim());
    if (!run) return;
    counts.reader++;
    const block = blocks.find((candidate) => candidate.words.id === run[1]);
    if (!block) {
        problem(`${at}: no block of the documents has id=${run[1]}`);
        return;
    }
    if (block.words.platform && block.words.platform !== platform) {
        problem(`${at}: runs ${block.where}, a block marked platform=${block.words.platform}, on ${platform}`);
    }
    if (!blockShells[block.lang].includes(shell)) {
        problem(`${at}: runs ${block.where}, a ${block.lang} block, from ${shell}: a step that runs a block runs in ` +
            `the block's shell, ${blockShells[block.lang].join(' or ')}`);
    }
    // The block, and those that it needs, which the reader runs first.
    let current = block;
    while (current) {
        ran.push({ block: current, platform });
        const need = current.words.needs;
        current = need ? blocks.find((candidate) => candidate.words.id === need) : undefined;
    }
}

function readWorkflow(file, YAML, blocks, ran) {
    const name = path.basename(file);
    const document = YAML.parseDocument(fs.readFileSync(file, 'utf8'), { uniqueKeys: true, prettyErrors: true });
    for (const error of [...document.errors, ...document.warnings]) problem(`${name}: ${error.message}`);
    const workflow = document.toJS() || {};
    counts.workflows++;
    if (!onlyKeys(workflow, ['name', 'on', 'concurrency', 'permissions', 'env', 'jobs'], name)) return;
    expect(workflow.on, triggers, name, 'on');
    expect(workflow.concurrency, concurrency, name, 'concurrency');
    expect(workflow.permissions, { contents: 'read' }, name, 'permissions');
    checkEnvironment(workflow.env, 'workflow', name);
    const jobs = workflow.jobs || {};
    for (const [id, job] of Object.entries(jobs)) {
        counts.jobs++;
        const where = `${name}: job ${id}`;
        if (!checkJobShape(job, jobs, where)) continue;
        const platform = runners[job['runs-on']];
        (job.steps || []).forEach((step, index) => {
            const label = step.name || step.uses || String(step.run || '').split('\n')[0];
            const at = `${where}, step ${index + 1} (${label})`;
            if (!checkStepShape(step, at) || typeof step.run !== 'string') return;
            checkScript(step.run, shellOf(step, job, platform), step, job, platform, blocks, ran, at);
        });
    }
    // A matrix of the jobs runs each of them, from the list that the job it
    // needs reads from .ci/run: else it could run none, and pass.
    for (const [id, job] of Object.entries(jobs)) {
        if (!isMapping(job) || !job.strategy || !isMapping(job.strategy.matrix)) continue;
        const listing = jobs[job.needs];
        const lists = isMapping(listing) && (listing.steps || []).some((step) =>
            isMapping(step) && step.id === 'list' && typeof step.run === 'string' && step.run.trim() === listJobs);
        if (!lists) problem(`${name}: job ${id}: the job it needs runs no step id=list that runs "${listJobs}"`);
        const runs = (job.steps || []).some((step) => isMapping(step) && typeof step.run === 'string' &&
            step.run.trim() === runJob && isMapping(step.env) && step.env.JOB === '${{ matrix.job }}');
        if (!runs) problem(`${name}: job ${id}: no step runs "${runJob}" with JOB: \${{ matrix.job }}`);
    }
}

function main() {
    const [modules, root] = process.argv.slice(2);
    if (!modules || !root) throw new Error('usage: node .ci/workflows.cjs <node_modules> <root>');
    const YAML = require(path.join(path.resolve(modules), 'yaml'));
    const folder = path.join(root, '.github', 'workflows');
    const files = fs.readdirSync(folder).filter((file) => /\.ya?ml$/.test(file)).sort().map((file) => path.join(folder, file));
    if (files.length === 0) throw new Error(`no workflow in ${folder}`);
    const blocks = readBlocks(root);
    const ran = [];
    for (const file of files) readWorkflow(file, YAML, blocks, ran);
    for (const skipped of counts.skipped) console.log(`not for shellcheck: ${skipped}`);
    console.log('the documents\' blocks marked for a platform:');
    let marked = 0;
    for (const block of blocks) {
        const platform = block.words.platform;
        if (!platform) continue;
        marked++;
        if (!ran.some((run) => run.block === block && run.platform === platform)) {
            problem(`${block.where}: the block marked platform=${platform} is run by no job there through the documents' reader`);
        } else {
            console.log(`  ${block.where} (${platform}, id=${block.words.id}): run by the documents' reader`);
        }
    }
    if (marked === 0) problem('no block of the documents is marked for a platform');
    for (const text of problems) console.log(text);
    console.log(`workflows: ${counts.workflows} workflows, ${counts.jobs} jobs, ${counts.reader} steps of the documents' ` +
        `reader, ${counts.checked} scripts passed to shellcheck (${counts.skipped.length} in pwsh), ${marked} marked ` +
        `blocks; ${problems.size} findings`);
    return problems.size === 0 ? 0 : 1;
}

try {
    process.exitCode = main();
} catch (error) {
    console.error(error);
    process.exitCode = 2;
}
