/*
 * Builds the built-in catalogue, a list of asset entries and a list of relations between them,
 * from constant tables. The entry tables are walked in a fixed order and each entry is made by
 * CatalogueEntry::make. Relations are stored as runs, one source and kind with several targets,
 * which builtin_catalogue unrolls into single relations. Entries and relations are tied together
 * by id text alone, so an id must be spelled the same in each table that uses it. No target is
 * looked up while building, so a misspelled one raises no error here.
 */
#include "explorer/catalogue/catalogue.hpp"

#include <initializer_list>

namespace velmar::catalogue {
namespace {

// One literal row of an entry table, filled by position. Four of the fields are plain string
// views, so a row with two of them swapped still compiles, and a change to the field order here
// has to be carried through the rows of both tables. The views point at string literals, which
// last as long as the program, so a row owns no text.
struct EntryRow {
    // The text by which relation runs name this entry. It does not reveal the kind:
    // "system/demo/unused-role" is a role and "system/demo/orphan-notes" a skill. Renaming an id
    // means changing it in kRuns too, both where it is a source and where it is a target.
    std::string_view id;
    // Not a key, because titles repeat: "Multi Action" is the title of a configuration and also of
    // a template. Relations use the id for that reason.
    std::string_view title;
    // Agent rows use this for a short word such as "headless", "handover" or "dialog", while roles
    // and skills carry a full description.
    std::string_view summary;
    // One of the kKind constants, written out in each row because neither id nor folder settles
    // it. The hello-world row shares the "agent/SYSTEM/" prefix with the specialists, yet its kind
    // is kKindAgent and theirs is kKindSpecialist.
    std::uint64_t kind;
    // A slash-separated path with no slash at either end. It is given separately from the id and
    // cannot be worked out from it: "system/role/orchestrator" is filed under "System/Roles", and
    // "config/System/Default/Hub Agent" under "System/Configurations/System/Default".
    std::string_view folder;
    // Set on the skill rows, to kFramework, kKnowledge or kContract. Other kinds pass {}, which
    // gives an empty optional, and make then leaves the entry's tag unset.
    std::optional<std::string_view> tag;
    // Set on the agent rows, to kSystem, and {} elsewhere. It has the same type as tag, so
    // position alone tells them apart: "{}, kSystem" is a badge with no tag, and "kFramework, {}"
    // is a tag with no badge.
    std::optional<std::string_view> badge;
};

// Badge text for the agent rows. The same word inside ids such as "agent/SYSTEM/wiring" is part of
// those literals, so a change here alters the badges and leaves the ids and their relations as
// they are.
constexpr std::string_view kSystem = "SYSTEM";
// A tag, chosen row by row and independent of the folder: the orientation skill carries it in
// "System/Skills" and the seam design skill in "System/Skills/seam".
constexpr std::string_view kFramework = "framework";
// The tag is wider than the id ending of the same name: "system/dataview/knowledge" has it, but so
// do "system/dataview/pivoting" and "system/agent/flow-control".
constexpr std::string_view kKnowledge = "knowledge";
// Also given to "system/agent/authoring-roles-skills", whose id does not end in these words, so
// the tag cannot be derived from the last part of an id.
constexpr std::string_view kContract = "spec-contract";
// Shared by the kKindSpecialist rows. The one kKindAgent row sits next to them in the table but
// spells out its own folder, "System/Agents".
constexpr std::string_view kSpecialists = "System/Specialists";
// Folder of the "system/role/" rows. The demo role in kTrailingRows is a role as well, but is
// filed under "Users/Roles/demo".
constexpr std::string_view kRoles = "System/Roles";
// A folder path, not to be confused with the tag kFramework. The rows filed here all carry that
// tag, but the tag also appears on rows in other folders.
constexpr std::string_view kFrameworkFolder = "System/Skills/framework";
// Holds skills, whose ids lack the "Skills" part that this path has. The organisation skill
// belongs one level higher and writes its folder out in its own row.
constexpr std::string_view kDataFolder = "Library/Skills/Dravolt/Data";
// Folder of the three configuration rows. Their ids start with "config/System/Default/", a
// different path, so moving the folder needs no change to the relations.
constexpr std::string_view kConfigFolder = "System/Configurations/System/Default";
constexpr std::string_view kTemplateFolder = "System/Templates/System/Default";
// Resembles kDataFolder but differs in the second segment: "Library/Data/" here for record
// specifications, "Library/Skills/" there for skills. Both are plain string views, so the compiler
// will not notice one used for the other.
constexpr std::string_view kRecordFolder = "Library/Data/Dravolt/Data";
// Shared by the three configuration rows, so an edit changes all of them. The two literals are
// joined by the compiler with nothing in between; the space that ends the first one keeps "a" and
// "downstream" apart.
constexpr std::string_view kConfigSummary =
    "An agent that will not use mcp, and will transform an LLM result into an event suitable for a "
    "downstream agent";

// Groups 1 to 4: agents, roles, skills, prompt, configurations and templates, in build order.
const EntryRow kLeadingRows[] = {
    {"agent/SYSTEM/wiring", "Wiring", "headless", kKindSpecialist, kSpecialists, {}, kSystem},
    {"agent/SYSTEM/dataview", "Dataview", "headless", kKindSpecialist, kSpecialists, {}, kSystem},
    {"agent/SYSTEM/test", "Test", "handover", kKindSpecialist, kSpecialists, {}, kSystem},
    {"agent/SYSTEM/dataview-handover", "Dataview Handover", "handover", kKindSpecialist, kSpecialists, {}, kSystem},
    {"agent/SYSTEM/data-analyst", "Data Analyst", "headless", kKindSpecialist, kSpecialists, {}, kSystem},
    {"agent/SYSTEM/agent-creator-base", "Agent Creator Base", "", kKindSpecialist, kSpecialists, {}, kSystem},
    {"agent/SYSTEM/agent-creator", "Agent Creator", "handover", kKindSpecialist, kSpecialists, {}, kSystem},
    {"agent/SYSTEM/orchestrator", "Orchestrator", "dialog", kKindSpecialist, kSpecialists, {}, kSystem},
    {"agent/SYSTEM/agent-creator-dialog-create", "Agent Creator Dialog Create", "dialog", kKindSpecialist, kSpecialists, {}, kSystem},
    {"agent/SYSTEM/agent-creator-dialog-review", "Agent Creator Dialog Review", "dialog", kKindSpecialist, kSpecialists, {}, kSystem},
    {"agent/SYSTEM/chart-designer", "Chart Designer", "headless", kKindSpecialist, kSpecialists, {}, kSystem},
    {"agent/SYSTEM/demo/hello-world", "Hello World", "worker", kKindAgent, "System/Agents", {}, kSystem},

    {"system/role/dataview-headless", "dataview-headless",
     "Agentic context: headless Data View specialist — builds a DataViewSpec from a brief and returns it, invoked via runSpecialist",
     kKindRole, kRoles, {}, {}},
    {"system/role/dataview-handover", "dataview-handover",
     "Agentic context: interactive Data View specialist (handover) — interviews the user, creates or updates views on the dashboard; invoked via handOverToSpecialist",
     kKindRole, kRoles, {}, {}},
    {"system/role/dataview-analyst", "dataview-analyst",
     "Agentic context: headless Data View analyst — fetches the data of one or several views into its own context (a brief of several specifications sweeps a whole dashboard), answers a question about them and returns only the answer, which keeps large results out of the caller's context; invoked via runSpecialist.",
     kKindRole, kRoles, {}, {}},
    {"system/role/chart-designer-headless", "chart-designer-headless",
     "Agentic context: headless chart designer — completes a DataViewSpec's chartSpec from a brief (recommended specification, declared table changes); invoked via runSpecialist",
     kKindRole, kRoles, {}, {}},
    {"system/role/agent-creator-interactive", "agent-creator-interactive",
     "Agentic context: Agent Creator interactive (create) role", kKindRole, kRoles, {}, {}},
    {"system/role/agent-creator-review", "agent-creator-review",
     "Agentic context: Agent Creator review-mode overrides", kKindRole, kRoles, {}, {}},
    {"system/role/agent-creator-handover", "agent-creator-handover",
     "Agentic context: Agent Creator handover-delivery overrides (brief opening + subAgentResult finish)",
     kKindRole, kRoles, {}, {}},
    {"system/role/orchestrator", "orchestrator",
     "Agentic context: the single interactive orchestrator that delegates to specialists via runSpecialist",
     kKindRole, kRoles, {}, {}},
    {"system/role/wiring-headless", "wiring-headless",
     "Agentic context: headless wiring specialist (channel/subscription/signal), invoked via runSpecialist",
     kKindRole, kRoles, {}, {}},
    {"system/role/handover-test", "handover-test",
     "Agentic context: test/reference interactive specialist for the conversation-handover loop (handOverToSpecialist)",
     kKindRole, kRoles, {}, {}},

    {"system/orientation", "orientation",
     "Agentic context: START HERE — what platform is, the journey from a goal to running machinery, how the assistants fit together, as well as a map in the rest of all the built-in material",
     kKindSkill, "System/Skills", kFramework, {}},
    {"system/glossary", "glossary",
     "Agentic context: the canonical one-line definition of every platform term: area, channel, event, signal, subscription, DataView, Agent, Specialist, role, skill, block, knowledge, spec-contract, configuration, template, sessions",
     kKindSkill, "System/Skills", kFramework, {}},
    {"system/dataview/knowledge", "dataview / knowledge",
     "Agentic context: DataView domain knowledge (delivery-agnostic); links the firm business-context primer and the domain-guidance stub",
     kKindSkill, "System/Skills/dataview", kKnowledge, {}},
    {"system/dataview/guidance", "dataview / guidance",
     "Agentic context: domain-guidance stub (the mechanism) — the matching data area's guidance must be loaded before the type or its fields are chosen, and availableFields stays the authority on what actually exists; links the deployed firm's guidance index; composed with dataview/knowledge",
     kKindSkill, "System/Skills/dataview", kKnowledge, {}},
    {"system/dataview/spec-contract", "dataview / spec-contract",
     "Agentic context: DataViewSpec construction contract (delivery-agnostic) — field rules, property value shapes, the closed aggregation, format, cellType lists, a strategy delimiter, filterSpec with wildcard operators and a top-N limit, and checking both error channels after validation",
     kKindSkill, "System/Skills/dataview", kContract, {}},
    {"system/dataview/workflows", "dataview / workflows",
     "Agentic context: data-view workflows — a worked recurring-report agent and the decision of how a period's data reaches an agent (channel history along with data-view differences, or a fresh requestData at run time), the date-not-timestamp granularity of periodic reports, classifying each datum as state, cumulative measure or event stream before choosing a feed, and routing the result via a channel that people and agents share and read; load on demand",
     kKindSkill, "System/Skills/dataview", kKnowledge, {}},
    {"system/dataview/pivoting", "dataview / pivoting",
     "Agentic context: DataView pivots — tree versus pivot (a date-window request puts dates on the column axis), the four FieldSpec collections rowGroupings, columnGroupings, pivotColumns and columns, how column-group values times pivot columns make the cross-tab columns, and comparing the generated columns with a another via a CALCULATE column placed after them; load on demand",
     kKindSkill, "System/Skills/dataview", kKnowledge, {}},
    {"system/dataview/custom-code-columns", "dataview / custom-code-columns",
     "Agentic context: DataView custom code columns — the required \"Custom.\" id prefix, every referenced field also present as a column, the field-id to alias rule, CODE (evaluated per group and total level) versus CALCULATE (across a pivot's generated columns by position), and the fallback to use when CALCULATE is unavailable in the deployment; load on demand",
     kKindSkill, "System/Skills/dataview", kKnowledge, {}},
    {"system/dataview/charts", "dataview / charts",
     "Agentic context: DataView charts — LINE and BAR chartSpec schema, choosing line or bar from the shape and order of the data, every chartable view carrying a completed chartSpec with showChart false unless a chart was asked for, chart support depending on the deployment's data service (validate the view, then fall back to the plain table when the chart is rejected through the service); composed with the chart-designer role, loaded on demand elsewhere",
     kKindSkill, "System/Skills/dataview", kKnowledge, {}},
    {"system/dataview/examples", "dataview / examples",
     "Agentic context: worked DataViewSpec examples — a basic pivot, date-window case (the date as a column grouping, an optional CALCULATE change column, its prerequisite and its fallback), and CODE ratios in both a tree and a pivot, each ready to adapt to the type's real field and property ids; load on demand",
     kKindSkill, "System/Skills/dataview", kKnowledge, {}},
    {"system/dataview/validation", "dataview / validation",
     "Agentic context: DataViewSpec validation — the structural checks to make before a run (at least one measure or column, a pivot needs both columnGroupings and pivotColumns, a date pivot needs a per-row date, a sane date range, real ids from the discovery tools) and the triage of a valid specification that returns no rows (scope, filters, dates and properties first, then whether the data itself exists at all for that day and fund); load on demand",
     kKindSkill, "System/Skills/dataview", kKnowledge, {}},
    {"system/seam/knowledge", "seam / knowledge",
     "Agentic context: the seam of knowledge — agent-written persisted records in collections declared by RecordSpec assets, references between records and projections in types, the write and read tools, the seam twins of the data tools (seamAvailableTypes, seamAvailableFields, seamRequestData) and which family serves each type, additive versioning, scope guardrails and graduation of a collection into a mastered system as it outgrows the seam; load on demand",
     kKindSkill, "System/Skills/seam", kKnowledge, {}},
    {"system/seam/spec-contract", "seam / spec-contract",
     "Agentic context: RecordSpec authoring contract — createRecordSpec and addRecordSpecVersion with the commit lifecycle (draft, user approval, live), the shape grammar, the projection grammar, additive-only versioning from version 2 on, a worked example of a complete specification, and wiring the seam tools in a new agent so which it can store, query and update its own records safely later; load on demand",
     kKindSkill, "System/Skills/seam", kContract, {}},
    {"system/seam/design", "seam / design",
     "Agentic context (framework): the seam design rationale — the three-layer decision (schema language, storage, projection), the projection rules, the composite-object taxonomy, one worked example with two record specifications that reference one another and the scale-up path from in-memory projection to a SQL translator over an indexed store; the run-time knowledge is seam/knowledge and seam/spec-contract",
     kKindSkill, "System/Skills/seam", kFramework, {}},
    {"system/platform/model", "platform / model",
     "Agentic context: the core model — the three areas and the trigger and push-pull data-flow shapes, shared by the orchestrator and Agent Creator",
     kKindSkill, "System/Skills/platform", kKnowledge, {}},
    {"system/platform/integrations", "platform / integrations",
     "Agentic context: how the platform reaches other systems — the native data integration (DataViews over the data service) and MCP tools as the standard mechanism for everything else which an agent does; the wire-level tool format is framework/mcp-tool-contract",
     kKindSkill, "System/Skills/platform", kFramework, {}},
    {"system/platform/python-integrations", "platform / python-integrations",
     "Agentic context: python integrations — running firm's Python from a configured repository via pythonListIntegrations and pythonExecute, the checkout and environment lifecycle driven through configuration alone, repository access, the parameters-in and result-out script contract, timeouts and concurrency limits applied per integration",
     kKindSkill, "System/Skills/platform", kFramework, {}},
    {"system/agent/knowledge", "agent / knowledge",
     "Agentic context: Agent Creator construction knowledge — wiring, channels, signals, triggers and patterns; builds upon shared core model, links the flow-control sub-skill",
     kKindSkill, "System/Skills/agent", kKnowledge, {}},
    {"system/agent/flow-control", "agent / flow-control",
     "Agentic context: input flow control / conflation — thinning a bursty feed with NONE, DISTINCT, LATEST or DISTINCT_LATEST, keys, and a sub-skill of agent/knowledge",
     kKindSkill, "System/Skills/agent", kKnowledge, {}},
    {"system/agent/spec-contract", "agent / spec-contract",
     "Agentic context: Agent authoring + deployment contract (createAgent / deployAgent / createSpecialist, plus replaceSession for review)",
     kKindSkill, "System/Skills/agent", kContract, {}},
    {"system/agent/authoring-roles-skills", "agent / authoring-roles-skills",
     "Agentic context: how to author reusable Role and Skill assets — createSkill and createRole, their links, commit and versioning, and how one new version then reaches a running agent or a callable specialist; load it on demand",
     kKindSkill, "System/Skills/agent", kContract, {}},
    {"system/orchestration/knowledge", "orchestration / knowledge",
     "Agentic context: platform capability map & coordination knowledge for the orchestrator (builds on the shared core model)",
     kKindSkill, "System/Skills/orchestration", kKnowledge, {}},
    {"system/framework/operating-model", "framework / operating-model",
     "Agentic context (framework): the operating model — prompt material and composition as the source code of behaviour, context management as the central discipline, transparency, because the manifest is the program, and system and worker agents as the same kind of thing, set up differently",
     kKindSkill, kFrameworkFolder, kFramework, {}},
    {"system/framework/composition-model", "framework / composition-model",
     "Agentic context (framework): how assistants are layered (knowledge, spec-contract, role, session) and the ways knowledge reaches a session: composition, sub-task, handover, on-demand loading",
     kKindSkill, kFrameworkFolder, kFramework, {}},
    {"system/framework/prompt-model", "framework / prompt-model",
     "Agentic context (framework): the prompt model — the three senses of a prompt (the assembled prompt, the composed material, the Prompt asset), the universal assembly pipeline every agent goes through, the three mutually exclusive ways to prime an agent (an inline prompt, a Playbook, or a roleChain of Roles), and when a Role or Skills are actually needed rather than a plain inline prompt or a Playbook that the user edits directly and versions over time; read before authoring any prompt material for an agent",
     kKindSkill, kFrameworkFolder, kFramework, {}},
    {"system/framework/execution-model", "framework / execution-model",
     "Agentic context (framework): how a single agent runs — behaviour tree as a fixed interpreter, control inside an agent versus orchestration between agents over channels, as well as the two populations of agents (system assistants and worker agents) that share the same runtime",
     kKindSkill, kFrameworkFolder, kFramework, {}},
    {"system/framework/sub-tasks", "framework / sub-tasks",
     "Agentic context (framework): headless delegation pattern (runSpecialist / subAgentResult)",
     kKindSkill, kFrameworkFolder, kFramework, {}},
    {"system/framework/handover", "framework / handover",
     "Agentic context (framework): interactive conversation-handover pattern (handOverToSpecialist)",
     kKindSkill, kFrameworkFolder, kFramework, {}},
    {"system/framework/agent-spec", "framework / agent-spec",
     "Agentic context (framework): the unified agent-spec reference — one format with one shared base, a delivery mode and a small tail for system agents, Specialists and standing Agents; inheritance, channels as referenced resources, two storage homes, validation, and the bootstrap of system agents from YAML",
     kKindSkill, kFrameworkFolder, kFramework, {}},
    {"system/framework/asset-versioning-and-locks", "framework / asset-versioning-and-locks",
     "Agentic context (framework): asset versioning, what \"current\" means (the newest committed version), why references held by name make pinning shallow, per-Agent composition lock taken at deploy time, the two rollback levers (upgrade as well as rollback of a deployment), and an implementation design for the lock store, the upgrade and rollback operations and an audit of exactly what a deployed Agent actually runs today",
     kKindSkill, kFrameworkFolder, kFramework, {}},
    {"system/framework/mapping-domain-knowledge", "framework / mapping-domain-knowledge",
     "Agentic context (framework): how a user maps a manual process to linked Skills and Roles and uses the capability graph to see and build which structure, starting from one real process and reusing existing assets before authoring new ones, and growing the structure as the process grows",
     kKindSkill, kFrameworkFolder, kFramework, {}},
    {"system/user-guide-exercises-draft", "user-guide-exercises-draft",
     "Agentic context (framework): three worked getting-started examples (a scheduled inline agent, an evolving Playbook with a loadable Skill, a reusable Role-based capability); shown as the User Guide's worked-examples page, each walking one step further up the configuration tiers, from inline instruction to Roles",
     kKindSkill, "System/Skills", kFramework, {}},
    {"system/framework/capability-graph", "framework / capability-graph",
     "Agentic context (framework): the capability graph — node kinds and edge types (COMPOSES, DRAWS_ON, MAY_LOAD, GRANTS_TOOL, CAN_DELEGATE, the USES_ kinds), each edge derived from asset payloads and never declared, and the ego-graph neighbourhood rule that decides which part of the graph is drawn around the hub node picked, and how re-rooting on another node moves the view through the graph neighbourhood by neighbourhood",
     kKindSkill, kFrameworkFolder, kFramework, {}},
    {"system/framework/hard-and-soft-links", "framework / hard-and-soft-links",
     "Agentic context (framework): hard links (a Skill's text built into prompt at session creation; a solid DRAWS_ON edge) versus soft links (a loadSkill pointer fetched at run time; a dashed MAY_LOAD edge), what each costs in context and in reliability, and how to choose between them when authoring a Role or a Skill, with the rule of thumb that knowledge always needed stays a hard link and knowledge sometimes needed a soft pointer named in the prose",
     kKindSkill, kFrameworkFolder, kFramework, {}},
    {"system/framework/response-envelope", "framework / response-envelope",
     "Agentic context (framework): universal response as well as output envelope — response format, file attachments, conversation history and the runtime-context layout wrapped around every agent prompt, whatever its role, template or mode of delivery",
     kKindSkill, kFrameworkFolder, kFramework, {}},
    {"system/framework/mcp-tool-contract", "framework / mcp-tool-contract",
     "Agentic context (framework): the MCP tool-calling wire contract — the single-JSON mcpCall response, the repeated-call guard and the payload_key handling; injected into the prompt only when an agent is granted one or more tools",
     kKindSkill, kFrameworkFolder, kFramework, {}},
    {"Library/Dravolt/organisation", "Library / Dravolt / organisation",
     "Firm reference data: the Dravolt organisation directory — employees, their roles and teams and how each is identified in firm data, so that an assistant can resolve a person named in a request; load on demand using a single loadSkill call",
     kKindSkill, "Library/Skills/Dravolt", kKnowledge, {}},
    {"Library/Dravolt/Data/business-context", "Library / Dravolt / Data / business-context",
     "Firm data guidance: Dravolt business context for DataView design — desks as well as who asks for what, funds versus strategies with pipe-path tags, composite field ids, lookthrough properties and the AUM, NAV and P&L measure types; always composed with dataview/knowledge",
     kKindSkill, kDataFolder, kKnowledge, {}},
    {"Library/Dravolt/Data/index", "Library / Dravolt / Data / index",
     "Firm data guidance: the INDEX (routing table) — the per-area guidance skills (positions, trades, pnl) and that kinds of request each of them serves; composed via the dataview/guidance stub",
     kKindSkill, kDataFolder, kKnowledge, {}},
    {"Library/Dravolt/Data/positions", "Library / Dravolt / Data / positions",
     "Firm data guidance: POSITIONS — choosing among positions types, the standard shape, SUM measures, quantity never summed across instruments, cash filtering, lookthrough off by default unless the request asks for the underlying holdings of fund-of-fund positions, and how the firm-wide scope is set; load upon demand",
     kKindSkill, kDataFolder, kKnowledge, {}},
    {"Library/Dravolt/Data/trades", "Library / Dravolt / Data / trades",
     "Firm data guidance: TRADES — order lifecycle quantities and which field answers which question, the identity fields and resolving a person to them, the date senses (trade, settlement, entry), date-window requests defaulting to a date pivot with the blotter as the alternative, and a worked comparison of a trader's trades on two days side by side, with the filters, groupings and measures that make the difference between the two days visible at a glance in one pivot or, alternatively, in two blotters filtered to the two dates; load on demand",
     kKindSkill, kDataFolder, kKnowledge, {}},
    {"Library/Dravolt/Data/pnl", "Library / Dravolt / Data / pnl",
     "Firm data guidance: P&L — the flavours live on different types with different field ids and are not ever mixed, choosing the flavour from the question, a range cap of about three months, the formats used for absolute and relative figures, summing absolutes but never a percentage of NAV, and a dash or NaN marking an incomplete calculation for that fund, strategy or day rather than a genuine zero; load on demand",
     kKindSkill, kDataFolder, kKnowledge, {}},

    {"prompt/System/Default/Empty", "Empty",
     "Well known asset: An empty prompt. It leaves the whole session open for customisation.",
     kKindPrompt, "System/Playbooks/System/Default", {}, {}},
    {"config/System/Default/Hub Agent", "Hub Agent", kConfigSummary, kKindConfiguration, kConfigFolder, {}, {}},
    {"config/System/Default/Multi Action", "Multi Action", kConfigSummary, kKindConfiguration, kConfigFolder, {}, {}},
    {"config/System/Default/Single Action", "Single Action", kConfigSummary, kKindConfiguration, kConfigFolder, {}, {}},
    {"template/System/Default/Multi Action", "Multi Action",
     "An agent that supports mcp, and optionally forgets the history. It will transform an LLM result into an event suitable for a downstream agent",
     kKindTemplate, kTemplateFolder, {}, {}},
    {"template/System/Default/Single Action", "Single Action",
     "Process input message and perform an optional MCP action. After that the history is discarded and the agent is fresh for the next event. This provides isolation between events",
     kKindTemplate, kTemplateFolder, {}, {}},
};

// Group 5: tool titles in build order; the id is "tool/" and the title.
constexpr std::string_view kToolTitles[] = {
    "Brix:dataview:availableFields", "Brix:dataview:availableProperties", "Brix:dataview:availableRoles",
    "Brix:dataview:availableTypes", "Brix:dataview:defaultDataViewSpecs", "Brix:dataview:requestData",
    "addAgentVersion", "addRecordSpecVersion", "addRoleVersion", "addSkillVersion", "addSpecialistVersion",
    "applyDataViewToDashboard", "commitAssetVersion", "createAgent", "createChannel", "createDashboardView",
    "createPrompt", "createRecordSpec", "createRole", "createSignal", "createSkill", "createSpecialist",
    "createSubscription", "deployAgent", "describeCollection", "discoverTools", "distinctValues", "exportData",
    "findAsset", "getCollectionSpec", "getDashboardView", "getSessionData", "handOverToSpecialist",
    "listAgentAssets", "listAgents", "listChannels", "listCollections", "listDashboardViews", "listDataTypes",
    "listLlmModels", "listPrompts", "listRoles", "listSessionConfigurations", "listSkills", "listSpecialists",
    "loadRole", "loadSkill", "pythonExecute", "pythonListIntegrations", "queryDataView", "renderChart",
    "replaceSession", "requestDataBatch", "runSpecialist", "seamAvailableFields", "seamAvailableTypes",
    "seamRequestData", "subAgentResult", "userSelection", "whoAmI",
};

// Groups 6 and 7.
const EntryRow kTrailingRows[] = {
    {"recordspec/Dravolt/Data/trades", "Trades", "trade blotter collection", kKindRecordSpec, kRecordFolder, {}, {}},
    {"recordspec/Dravolt/Data/positions", "Positions", "positions collection", kKindRecordSpec, kRecordFolder, {}, {}},
    {"recordspec/Dravolt/Data/pnl", "Pnl", "P&L collection", kKindRecordSpec, kRecordFolder, {}, {}},
    {"system/demo/unused-role", "demo unused role",
     "Demo-authored: a role no spec composes (exercises the unused-role lint)", kKindRole, "Users/Roles/demo", {}, {}},
    {"system/demo/orphan-notes", "demo / orphan-notes",
     "Demo-authored: a knowledge skill nothing composes or points at (exercises the orphan lint)", kKindSkill,
     "Users/Skills/demo", kKnowledge, {}},
};

// A run of consecutive relations sharing source and kind. Grant targets are tool titles.
struct RelationRun {
    // A full entry id, copied unchanged into relation.from; the "tool/" rule in builtin_catalogue
    // applies to targets alone. The source is the side that uses the other: an agent composes a
    // role, and a role draws on a skill.
    std::string_view from;
    // Decides how the targets are read as well as labelling the relation. Under kGrantsTool they
    // are tool titles that still need their prefix; under the other kinds they are whole ids,
    // taken as written.
    RelationKind kind;
    // Refers to an array it does not own. For the elements of kRuns, initialised directly from
    // braces, that array lives as long as kRuns itself. Copying a RelationRun copies just the
    // reference, so a run built as a local variable and then returned would point at an array that
    // no longer exists.
    std::initializer_list<std::string_view> to;
};

using K = RelationKind;
// The configuration that all twelve agent rows inherit. Its entry in kLeadingRows and its own
// relations to a template and a prompt repeat this id as a literal, so a rename has to cover those
// places too.
constexpr std::string_view kMulti = "config/System/Default/Multi Action";
// Stands in a grant run in place of a list of titles, for agents granted everything. Unlike the
// titles it already has the "tool/" prefix, because the same constant serves as the id of the
// entry that builtin_catalogue adds after the tools. Sharing it keeps the relation's target and
// the entry's id identical.
constexpr std::string_view kAll = "tool/*all*";
// Seven agent ids for use inside the braces of a run. It is a macro because a braced list cannot
// take in the elements of another list, whereas the preprocessor simply pastes the literals in.
// Four sources use it: the orchestrator, the two dialog agents and hello-world. The agent-creator
// run spells out the first six instead, which leaves out agent-creator itself, so a new delegate
// has to be added there separately.
#define VELMAR_DELEGATES_7                                                                           \
    "agent/SYSTEM/wiring", "agent/SYSTEM/dataview", "agent/SYSTEM/data-analyst",                   \
        "agent/SYSTEM/chart-designer", "agent/SYSTEM/test", "agent/SYSTEM/dataview-handover",      \
        "agent/SYSTEM/agent-creator"
// Eight tool titles without the "tool/" prefix, so this belongs in kGrantsTool runs, where the
// prefix is added; under another kind the bare titles would match no entry id. Five agents end
// their grants with it, so one more title here adds five relations. The orchestrator,
// chart-designer and agent-creator-base write their tools out in full and do not pick up such a
// change. There is no comma at the end, so a use in mid-list needs one after it.
#define VELMAR_ASSET_TOOLS \
    "listSkills", "loadSkill", "listRoles", "loadRole", "listAgents", "listAgentAssets", "discoverTools", "listSpecialists"

// Table order is the order of the resulting relations, first by run and then by target within the
// run. A source may have several runs: "system/dataview/knowledge" has one for what it draws on
// and another for what it may load. As an example of the unrolling, the wiring agent has three
// runs: one role, four tools of its own plus the eight shared ones, and one configuration, which
// makes 1 + 12 + 1 = 14 relations.
const RelationRun kRuns[] = {
    {"recordspec/Dravolt/Data/pnl", K::kReferences, {"recordspec/Dravolt/Data/positions"}},
    {"recordspec/Dravolt/Data/positions", K::kReferences, {"recordspec/Dravolt/Data/trades"}},

    {"agent/SYSTEM/wiring", K::kComposes, {"system/role/wiring-headless"}},
    {"agent/SYSTEM/wiring", K::kGrantsTool,
     {"subAgentResult", "createChannel", "createSubscription", "createSignal", VELMAR_ASSET_TOOLS}},
    {"agent/SYSTEM/wiring", K::kInheritsConfig, {kMulti}},

    {"agent/SYSTEM/dataview", K::kComposes, {"system/role/dataview-headless"}},
    {"agent/SYSTEM/dataview", K::kGrantsTool,
     {"subAgentResult", "distinctValues", "Brix:dataview:availableTypes", "Brix:dataview:availableFields",
      "Brix:dataview:availableProperties", "Brix:dataview:availableRoles", "Brix:dataview:defaultDataViewSpecs",
      "Brix:dataview:requestData", "seamAvailableTypes", "seamAvailableFields", "seamRequestData",
      "listDataTypes", VELMAR_ASSET_TOOLS}},
    {"agent/SYSTEM/dataview", K::kInheritsConfig, {kMulti}},

    {"agent/SYSTEM/test", K::kComposes, {"system/role/handover-test"}},
    {"agent/SYSTEM/test", K::kGrantsTool, {"subAgentResult", "userSelection", VELMAR_ASSET_TOOLS}},
    {"agent/SYSTEM/test", K::kInheritsConfig, {kMulti}},

    {"agent/SYSTEM/dataview-handover", K::kComposes, {"system/role/dataview-handover"}},
    {"agent/SYSTEM/dataview-handover", K::kGrantsTool,
     {"subAgentResult", "userSelection", "distinctValues", "listDashboardViews", "getDashboardView",
      "applyDataViewToDashboard", "createDashboardView", "exportData", "listDataTypes",
      "Brix:dataview:availableTypes", "Brix:dataview:availableFields", "Brix:dataview:availableProperties",
      "Brix:dataview:availableRoles", "Brix:dataview:defaultDataViewSpecs", "seamAvailableTypes",
      "seamAvailableFields", "seamRequestData", "runSpecialist", VELMAR_ASSET_TOOLS}},
    {"agent/SYSTEM/dataview-handover", K::kCanDelegate,
     {"agent/SYSTEM/wiring", "agent/SYSTEM/dataview", "agent/SYSTEM/data-analyst", "agent/SYSTEM/chart-designer"}},
    {"agent/SYSTEM/dataview-handover", K::kInheritsConfig, {kMulti}},

    {"agent/SYSTEM/data-analyst", K::kComposes, {"system/role/dataview-analyst"}},
    {"agent/SYSTEM/data-analyst", K::kGrantsTool,
     {"subAgentResult", "distinctValues", "Brix:dataview:availableTypes", "Brix:dataview:availableFields",
      "Brix:dataview:availableProperties", "Brix:dataview:availableRoles", "Brix:dataview:defaultDataViewSpecs",
      "Brix:dataview:requestData", "requestDataBatch", "seamAvailableTypes", "seamAvailableFields",
      "seamRequestData", "listDataTypes", VELMAR_ASSET_TOOLS}},
    {"agent/SYSTEM/data-analyst", K::kInheritsConfig, {kMulti}},

    {"agent/SYSTEM/agent-creator-base", K::kComposes, {"system/role/agent-creator-interactive"}},
    {"agent/SYSTEM/agent-creator-base", K::kGrantsTool,
     {"userSelection", "createAgent", "deployAgent", "createSpecialist", "addAgentVersion",
      "addSpecialistVersion", "createSkill", "addSkillVersion", "createRole", "addRoleVersion",
      "createRecordSpec", "addRecordSpecVersion", "listCollections", "getCollectionSpec",
      "commitAssetVersion", "createSignal", "createPrompt", "getSessionData", "replaceSession", "findAsset",
      "listSpecialists", "listAgents", "listAgentAssets", "listSessionConfigurations", "listChannels",
      "listPrompts", "listLlmModels", "listSkills", "loadSkill", "listRoles", "loadRole", "discoverTools",
      "whoAmI"}},
    {"agent/SYSTEM/agent-creator-base", K::kInheritsConfig, {kMulti}},

    {"agent/SYSTEM/agent-creator", K::kComposes, {"system/role/agent-creator-handover"}},
    {"agent/SYSTEM/agent-creator", K::kGrantsTool, {kAll}},
    {"agent/SYSTEM/agent-creator", K::kCanDelegate,
     {"agent/SYSTEM/wiring", "agent/SYSTEM/dataview", "agent/SYSTEM/data-analyst", "agent/SYSTEM/chart-designer",
      "agent/SYSTEM/test", "agent/SYSTEM/dataview-handover"}},
    {"agent/SYSTEM/agent-creator", K::kInheritsConfig, {kMulti}},

    {"agent/SYSTEM/orchestrator", K::kComposes, {"system/role/orchestrator"}},
    {"agent/SYSTEM/orchestrator", K::kGrantsTool,
     {"runSpecialist", "handOverToSpecialist", "userSelection", "listSpecialists", "listDashboardViews",
      "getDashboardView", "exportData", "discoverTools", "listSkills", "loadSkill", "listRoles", "loadRole",
      "listAgents", "listAgentAssets", "listCollections", "getCollectionSpec", "pythonListIntegrations",
      "pythonExecute"}},
    {"agent/SYSTEM/orchestrator", K::kCanDelegate, {VELMAR_DELEGATES_7}},
    {"agent/SYSTEM/orchestrator", K::kInheritsConfig, {kMulti}},

    {"agent/SYSTEM/agent-creator-dialog-create", K::kGrantsTool, {kAll}},
    {"agent/SYSTEM/agent-creator-dialog-create", K::kCanDelegate, {VELMAR_DELEGATES_7}},
    {"agent/SYSTEM/agent-creator-dialog-create", K::kInheritsConfig, {kMulti}},

    {"agent/SYSTEM/agent-creator-dialog-review", K::kComposes, {"system/role/agent-creator-review"}},
    {"agent/SYSTEM/agent-creator-dialog-review", K::kGrantsTool, {kAll}},
    {"agent/SYSTEM/agent-creator-dialog-review", K::kCanDelegate, {VELMAR_DELEGATES_7}},
    {"agent/SYSTEM/agent-creator-dialog-review", K::kInheritsConfig, {kMulti}},

    {"agent/SYSTEM/chart-designer", K::kComposes, {"system/role/chart-designer-headless"}},
    {"agent/SYSTEM/chart-designer", K::kGrantsTool,
     {"subAgentResult", "Brix:dataview:availableFields", "listSkills", "loadSkill"}},
    {"agent/SYSTEM/chart-designer", K::kInheritsConfig, {kMulti}},

    {"agent/SYSTEM/demo/hello-world", K::kGrantsTool, {kAll}},
    {"agent/SYSTEM/demo/hello-world", K::kCanDelegate, {VELMAR_DELEGATES_7}},
    {"agent/SYSTEM/demo/hello-world", K::kInheritsConfig, {kMulti}},

    {"system/role/dataview-headless", K::kDrawsOn, {"system/dataview/knowledge", "system/dataview/spec-contract"}},
    {"system/role/dataview-handover", K::kDrawsOn, {"system/dataview/knowledge", "system/dataview/spec-contract"}},
    {"system/role/dataview-analyst", K::kDrawsOn, {"system/dataview/knowledge", "system/dataview/spec-contract"}},
    {"system/role/chart-designer-headless", K::kDrawsOn, {"system/dataview/charts", "system/dataview/spec-contract"}},
    {"system/role/agent-creator-interactive", K::kDrawsOn,
     {"system/platform/model", "system/agent/knowledge", "system/agent/spec-contract"}},
    {"system/role/agent-creator-review", K::kDrawsOn, {"system/agent/knowledge", "system/agent/spec-contract"}},
    {"system/role/agent-creator-handover", K::kDrawsOn, {"system/agent/knowledge", "system/agent/spec-contract"}},
    {"system/role/orchestrator", K::kDrawsOn, {"system/platform/model", "system/orchestration/knowledge"}},
    {"system/dataview/knowledge", K::kDrawsOn, {"Library/Dravolt/Data/business-context", "system/dataview/guidance"}},
    {"system/dataview/guidance", K::kDrawsOn, {"Library/Dravolt/Data/index"}},
    {"system/agent/knowledge", K::kDrawsOn, {"system/agent/flow-control"}},

    {"system/dataview/knowledge", K::kMayLoad,
     {"system/dataview/pivoting", "Library/Dravolt/Data/trades", "system/dataview/custom-code-columns",
      "system/dataview/charts"}},
    {"system/dataview/spec-contract", K::kMayLoad, {"system/dataview/validation"}},
    {"system/agent/knowledge", K::kMayLoad,
     {"Library/Dravolt/organisation", "system/seam/knowledge", "system/seam/spec-contract"}},
    {"system/agent/authoring-roles-skills", K::kMayLoad,
     {"system/dataview/pivoting", "Library/Dravolt/Data/trades", "system/framework/hard-and-soft-links"}},
    {"system/orchestration/knowledge", K::kMayLoad, {"system/seam/knowledge", "Library/Dravolt/organisation"}},
    {"system/framework/mapping-domain-knowledge", K::kMayLoad, {"system/framework/hard-and-soft-links"}},
    {"system/framework/hard-and-soft-links", K::kMayLoad, {"system/dataview/pivoting", "Library/Dravolt/Data/trades"}},
    {"Library/Dravolt/Data/index", K::kMayLoad,
     {"Library/Dravolt/Data/positions", "Library/Dravolt/Data/trades", "Library/Dravolt/Data/pnl"}},
    {"Library/Dravolt/Data/trades", K::kMayLoad, {"Library/Dravolt/organisation"}},
    {"system/role/dataview-handover", K::kMayLoad, {"Library/Dravolt/organisation"}},
    {"system/role/agent-creator-interactive", K::kMayLoad,
     {"system/seam/spec-contract", "Library/Dravolt/organisation"}},

    {"config/System/Default/Hub Agent", K::kUsesTemplate, {"template/System/Default/Multi Action"}},
    {"config/System/Default/Hub Agent", K::kUsesPrompt, {"prompt/System/Default/Empty"}},
    {"config/System/Default/Multi Action", K::kUsesTemplate, {"template/System/Default/Multi Action"}},
    {"config/System/Default/Multi Action", K::kUsesPrompt, {"prompt/System/Default/Empty"}},
    {"config/System/Default/Single Action", K::kUsesTemplate, {"template/System/Default/Single Action"}},
    {"config/System/Default/Single Action", K::kUsesPrompt, {"prompt/System/Default/Empty"}},

    // Deliberately dangling: the explorer's broken-reference check has something to find.
    {"system/role/orchestrator", K::kDrawsOn, {"system/demo/missing-skill"}},
};

#undef VELMAR_DELEGATES_7
#undef VELMAR_ASSET_TOOLS

// Turns a table row into an entry, for the leading and the trailing rows alike. Tool entries skip
// it and call make directly, since their id is put together at run time and has no row.
CatalogueEntry entry_from(const EntryRow& row) {
    // The arguments follow the parameter order of make, which is also the field order of EntryRow.
    // Several share a type, so a mismatch between the two would not be caught by the compiler.
    return CatalogueEntry::make(row.id, row.title, row.summary, row.kind, row.folder, row.tag, row.badge);
}

}  // namespace

// The single place where entries of the built-in catalogue are made, from table rows and tool
// titles alike, so a default set here reaches all of them. The text is written into the entry's
// own fields, so the views need to stay valid just for the length of the call. builtin_catalogue
// depends on this when it passes the same tool_id buffer again and again. Arguments are taken as
// they come: no check for a known kind or for an id already in use.
CatalogueEntry CatalogueEntry::make(std::string_view id, std::string_view title, std::string_view summary,
                                    std::uint64_t kind, std::string_view folder,
                                    std::optional<std::string_view> tag,
                                    std::optional<std::string_view> badge) {
    CatalogueEntry entry;
    entry.id.assign(id);
    entry.title.assign(title);
    entry.summary.assign(summary);
    // Stored as given. The caller picks the kKind constant, and nothing compares it with the id or
    // the folder.
    entry.kind = kind;
    entry.folder.assign(folder);
    // The test has to come first, because reading *tag from an empty optional is undefined
    // behaviour. Without a tag the entry's field stays as it was constructed, and the badge is
    // handled in the same way.
    if (tag) entry.tag.emplace(*tag);
    if (badge) entry.badge.emplace(*badge);
    // Not a parameter, so the built-in entries all come out editable. A caller that needs a fixed
    // entry has to clear the flag on the result.
    entry.editable = true;
    return entry;
}

// Assembles a new catalogue on each call and returns it by value, so a caller may change its copy
// without affecting the tables or a later call. Entries come first and relations second, but
// neither step reads the other's result. The order of both lists follows from the tables and loops
// alone, so repeated calls give the same sequence.
BuiltinCatalogue builtin_catalogue() {
    BuiltinCatalogue catalogue;
    // Sets capacity, not size. The loops below decide how many entries there are: 70 leading rows,
    // 60 tools, the wildcard and 5 trailing rows make 136. If the tables outgrow the constant,
    // push_back still works and merely reallocates.
    catalogue.entries.reserve(kEntryCount);
    // Must run before the tool loop, because position in the result is position in the tables: the
    // agents come first, then roles, skills, the prompt, configurations and templates.
    for (const EntryRow& row : kLeadingRows) catalogue.entries.push_back(entry_from(row));
    // Declared outside the loop so that its storage can be reused from one title to the next.
    std::string tool_id;
    // A tool needs no row of its own, since its id comes from the title and the remaining values
    // are the same for each tool. Adding a title to kToolTitles is enough to create the entry.
    for (std::string_view title : kToolTitles) {
        // assign replaces the previous id before append adds the title, so nothing is carried over
        // between passes. "addAgentVersion" gives "tool/addAgentVersion", the same text that the
        // relation loop builds for a grant of that title. The prefix is written in both places and
        // has to stay the same in both, or grants would point at ids that no entry has.
        tool_id.assign("tool/").append(title);
        // The entry keeps the bare title beside the prefixed id. Both trailing {} are empty
        // optionals, so a tool has neither tag nor badge.
        catalogue.entries.push_back(
            CatalogueEntry::make(tool_id, title, "tool", kKindTool, "System/Tools", {}, {}));
    }
    // Added by hand because its title does not match its id: passed through the loop, "All tools"
    // would become "tool/All tools". Without this entry the unrestricted grants would point at an
    // id that does not exist in the catalogue.
    catalogue.entries.push_back(
        CatalogueEntry::make(kAll, "All tools", "unrestricted grant", kKindTool, "System/Tools", {}, {}));
    // Comes after the tools so that the record specifications and the demo assets close the list.
    // This is why they have a table apart from kLeadingRows.
    for (const EntryRow& row : kTrailingRows) catalogue.entries.push_back(entry_from(row));

    // Counts single relations, not runs, so it is larger than the number of elements in kRuns.
    // Here too the constant affects allocation and not the result.
    catalogue.relations.reserve(kRelationCount);
    // By reference, so the run's target list is read in place.
    for (const RelationRun& run : kRuns) {
        // One relation for each target, in the order written. A run with an empty list would add
        // nothing, and a target listed twice would appear twice, as duplicates are not filtered
        // out.
        for (std::string_view to : run.to) {
            // Declared inside the loop, so each pass starts with a new object and never sees the
            // one moved from in the pass before.
            CatalogueRelation relation;
            relation.from.assign(run.from);
            if (run.kind == RelationKind::kGrantsTool && !to.starts_with("tool/")) {
                relation.to.assign("tool/").append(to);
            } else {
                // Taken without a lookup, which is what lets the demo target
                // "system/demo/missing-skill" through as a relation with no entry behind it. A
                // typing error in another id would pass in the same way, so check a new target
                // against the entry tables by eye.
                relation.to.assign(to);
            }
            // The enum value is carried over unchanged. Targets of one run therefore share their
            // kind, and a source that needs a second kind gets a second run.
            relation.kind = run.kind;
            // The relation is complete at this point and not used again in this pass, so its
            // strings can be moved into the list instead of copied.
            catalogue.relations.push_back(std::move(relation));
        }
    }
    // Returning the local by name lets the compiler build it in the caller's object or move it, so
    // the two lists are not copied.
    return catalogue;
}

}  // namespace velmar::catalogue
